#pragma once

// What the hostile-input tests share: a watch that turns a hang into a failure, the seed of their
// generators, and random bytes and edits.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace hostile
{
using Clock = std::chrono::steady_clock;

// Far beyond any call's real time, even under the sanitizers: only a hang breaks it.
inline constexpr auto hangBound = std::chrono::seconds (30);
// How long each generator may keep going; the counts below are reached first on a quick machine.
inline constexpr auto generatorBudget = std::chrono::seconds (20);

/** Ends the program with the name of the call when one call outlasts hangBound; a hung call could
    never report a failure otherwise. */
class HangWatch
{
public:
    HangWatch() : watcher ([this] { watch(); }) {}

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            stopping = true;
        }
        wake.notify_one();
        watcher.join();
    }

    template <typename Call>
    void run (const std::string& what, Call&& call)
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            current = what;
            deadline = Clock::now() + hangBound;
            armed = true;
        }
        call();
        const std::lock_guard<std::mutex> hold (mutex);
        armed = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold (mutex);
        while (! stopping)
        {
            if (armed && Clock::now() > deadline)
            {
                // On standard output too: a test may be capturing standard error.
                for (auto* stream : { stdout, stderr })
                {
                    std::fprintf (stream, "Hung for more than %lld s: %s\n", (long long) hangBound.count(), current.c_str());
                    std::fflush (stream);
                }
                std::abort();
            }
            wake.wait_for (hold, std::chrono::milliseconds (100));
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::string current;
    Clock::time_point deadline;
    bool armed = false, stopping = false;
    std::thread watcher;
};

/** The seed of every generator; NIMBRA_FUZZ_SEED replays another run. */
inline juce::int64 fuzzSeed()
{
    const auto* text = std::getenv ("NIMBRA_FUZZ_SEED");
    return text != nullptr ? std::atoll (text) : 20150607;
}

/** Bytes of any value. */
inline std::string randomBytes (juce::Random& random, int length)
{
    std::string bytes ((size_t) length, '\0');
    for (auto& byte : bytes)
        byte = (char) random.nextInt (256);
    return bytes;
}

/** Any byte, or half the time a printable one, which keeps more of the text readable. */
inline char randomByte (juce::Random& random)
{
    return (char) (random.nextBool() ? 32 + random.nextInt (95) : random.nextInt (256));
}

/** A few random edits of text: bytes changed, inserted or removed, a slice repeated, the end cut. */
inline std::string mutated (std::string text, juce::Random& random)
{
    for (int edits = 1 + random.nextInt (4); --edits >= 0 && ! text.empty();)
    {
        const auto at = (size_t) random.nextInt ((int) text.size());
        switch (random.nextInt (5))
        {
            case 0:  text[at] = randomByte (random); break;
            case 1:  text.insert (at, 1, randomByte (random)); break;
            case 2:  text.erase (at, (size_t) random.nextInt (16)); break;
            case 3:  text.insert (at, text.substr (at, (size_t) random.nextInt (200))); break;
            default: text.resize (at); break;
        }
    }
    return text;
}
} // namespace hostile
