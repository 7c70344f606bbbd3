// A program change waiting for the message thread: handed over from any thread without allocating,
// offered again while its owner cannot take it, and nothing running while nothing waits.
#include "AllocationCounter.h"
#include "MessagePump.h"
#include "PendingProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
/** How often the message thread wakes to deliver something while it turns for a while. */
int wakeupsOver (int milliseconds)
{
    int wakeups = 0;
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
            ++wakeups;
        juce::Thread::sleep (5);
    }
    return wakeups;
}

TEST (PendingProgram, NothingWakesTheMessageThreadWhileNoRequestWaits)
{
    turnMessageLoopAWhile(); // whatever came before has run its course
    int offers = 0;
    PendingProgram pending ([&] {
        ++offers;
        pending.take();
    });
    EXPECT_EQ (wakeupsOver (300), 0);

    // Once a request is loaded, the timer stops at its next look.
    std::thread ([&] { pending.request (3, 1); }).join();
    ASSERT_TRUE (turnMessageLoopUntil ([&] { return offers == 1; }));
    turnMessageLoopAWhile();
    EXPECT_EQ (wakeupsOver (300), 0);
    EXPECT_EQ (offers, 1);
}

TEST (PendingProgram, ARequestFromAnotherThreadReachesTheMessageThreadWithoutAllocatingAndTheLatestWins)
{
    std::vector<int> loaded;
    PendingProgram pending ([&] {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        loaded.push_back (pending.take().index);
    });

    int allocations = -1;
    std::thread ([&] {
        const AllocationCounter counter;
        pending.request (7, 1);
        pending.request (9, 2);
        allocations = counter.count();
    }).join();
    EXPECT_EQ (allocations, 0);

    ASSERT_TRUE (turnMessageLoopUntil ([&] { return ! loaded.empty(); }));
    turnMessageLoopAWhile();
    EXPECT_EQ (loaded, std::vector<int> { 9 });
}

TEST (PendingProgram, ARequestTheOwnerCannotTakeYetIsOfferedAgainUntilItDoes)
{
    // As when the request comes from inside a load, which must end before the next one begins.
    int offers = 0;
    PendingProgram pending ([&] {
        if (++offers == 3)
            pending.take();
    });
    pending.request (2, 1);

    ASSERT_TRUE (turnMessageLoopUntil ([&] { return offers == 3; }));
    turnMessageLoopAWhile();
    EXPECT_EQ (offers, 3);
    EXPECT_EQ (pending.peek(), PendingProgram::none);
}

TEST (PendingProgram, AnInstanceGoneWhileItsRequestIsOnTheWayIsNeverCalled)
{
    int offers = 0;
    for (int round = 0; round < 20; ++round)
    {
        auto pending = std::make_unique<PendingProgram> ([&] { ++offers; });
        std::thread ([&] { pending->request (1, 1); }).join();
        pending.reset();
    }
    turnMessageLoopAWhile();
    EXPECT_EQ (offers, 0);
}
} // namespace
