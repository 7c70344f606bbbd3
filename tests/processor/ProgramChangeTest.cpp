// Program changes from the host's threads, what the host is told after a preset load, and what a
// save holds while a program change is on its way.
#include "AllocationCounter.h"
#include "MessagePump.h"
#include "ProcessorHarness.h"
#include "PresetTestHome.h"
#include "SlowHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** Counts the processor's reports that its current program changed. */
struct ProgramReports final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++count;
    }

    int count = 0;
};

/** What a saved state holds: the name, the program and a few of the values. */
struct SavedProgram
{
    juce::String name;
    int program = -1;
    float size = 0.0f, mix = 0.0f, shimmer = 0.0f;
};

SavedProgram readSaved (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    const auto value = [&xml] (const char* id)
    {
        const auto* param = xml->getChildByAttribute ("id", id);
        return param != nullptr ? (float) param->getDoubleAttribute ("value") : -1.0f;
    };
    return { xml->getStringAttribute ("presetName"), xml->getIntAttribute ("program", -1),
             value ("size"), value ("mix"), value ("shimmer") };
}

/** Two states hold the same name, program and values (to the rounding of a parameter's own value). */
void expectSameState (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto first = juce::AudioProcessor::getXmlFromBinary (a.getData(), (int) a.getSize());
    const auto second = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (first->getStringAttribute ("presetName"), second->getStringAttribute ("presetName"));
    EXPECT_EQ (first->getIntAttribute ("program"), second->getIntAttribute ("program"));
    EXPECT_EQ (first->getNumChildElements(), second->getNumChildElements());
    for (const auto* param : first->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        const auto* other = second->getChildByAttribute ("id", id);
        ASSERT_NE (other, nullptr) << id;
        const auto value = param->getDoubleAttribute ("value");
        EXPECT_NEAR (value, other->getDoubleAttribute ("value"), 1.0e-6 * std::max (1.0, std::abs (value))) << id;
    }
}

class ProgramChange : public ::testing::Test
{
public: // the cases in the tables below drive the fixture too
    ProgramChange()
    {
        processor.onPresetChanged = [this] { ++refreshes; };
        processor.addListener (&reports);
    }

    ~ProgramChange() override { processor.removeListener (&reports); }

    /** Asks for a program from a thread other than the message thread, as some hosts do, and lets the
        same thread do more after it; returns the allocations the request made. */
    int requestProgramFromAHostThread (int index, const std::function<void()>& then = {})
    {
        int allocations = -1;
        std::thread ([&] {
            {
                const AllocationCounter counter;
                processor.setCurrentProgram (index);
                allocations = counter.count();
            }
            if (then)
                then();
        }).join();
        return allocations;
    }

    /** JUCE's VST3 wrapper, when the host moves its Program parameter: it loads only a program that
        differs from the current one. */
    void hostPicksProgram (int program)
    {
        if (program != processor.getCurrentProgram())
            processor.setCurrentProgram (program);
    }

    /** JUCE's VST3 wrapper after a restore: it sets its Program parameter to the current program,
        through the parameter's normalised value, and loads what that value names when it differs. */
    void hostEchoesTheProgramAfterARestore()
    {
        const int steps = programsGivenToTheHost - 1;
        const double normalised = (double) processor.getCurrentProgram() / (double) steps;
        const int program = std::min (steps, (int) (normalised * (steps + 1)));
        if (program != processor.getCurrentProgram())
            processor.setCurrentProgram (program);
    }

    static constexpr int programsGivenToTheHost = 30;
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    ProcessorHarness harness;
    NimbraProcessor& processor = *harness.processor;
    ProgramReports reports;
    int refreshes = 0;
};

TEST_F (ProgramChange, AwayFromTheMessageThreadItWaitsForItWithoutAllocating)
{
    EXPECT_EQ (requestProgramFromAHostThread (4), 0);
    EXPECT_EQ (processor.getCurrentProgram(), 4); // what the host asked for last
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_FLOAT_EQ (harness.get ("size"), 120.0f);

    ASSERT_TRUE (turnMessageLoopUntil ([this] { return refreshes > 0; }));
    EXPECT_EQ (processor.presetName.get(), "Choir Rising");
    EXPECT_FLOAT_EQ (harness.get ("size"), 300.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // Of several requests before the message thread turns, the last one is loaded, once.
    requestProgramFromAHostThread (7);
    requestProgramFromAHostThread (9);
    turnMessageLoopAWhile();
    EXPECT_EQ (processor.presetName.get(), "Held Chord");
    EXPECT_EQ (refreshes, 2);

    // The host asked for these programs, so it shows them already: it is never told of them again.
    EXPECT_EQ (reports.count, 0);
}

TEST_F (ProgramChange, AChangeMadeAfterAProgramRequestIsNeverUndoneByIt)
{
    const struct
    {
        const char* who;
        float mix;
        std::function<void (ProgramChange&, float)> change;
    } laterChanges[] = {
        { "the user, on the message thread", 0.123f, [] (ProgramChange& t, float mix)
          {
              t.requestProgramFromAHostThread (4);
              t.harness.set ("mix", mix);
          } },
        { "the same host thread", 0.321f, [] (ProgramChange& t, float mix)
          {
              t.requestProgramFromAHostThread (4, [&t, mix] { t.harness.set ("mix", mix); });
          } },
        { "automation in the next audio block", 0.2f, [] (ProgramChange& t, float mix)
          {
              t.requestProgramFromAHostThread (4);
              int allocations = -1;
              std::thread ([&t, mix, &allocations] {
                  const AllocationCounter counter;
                  t.harness.set ("mix", mix); // as JUCE's wrapper hands on the host's automation
                  t.harness.process (ProcessorHarness::blockSize);
                  allocations = counter.count();
              }).join();
              EXPECT_EQ (allocations, 0);
          } },
    };

    for (const auto& later : laterChanges)
    {
        SCOPED_TRACE (later.who);
        processor.loadPreset (0); // "First Nimbra": Mix 0.5
        turnMessageLoopAWhile();

        later.change (*this, later.mix);
        turnMessageLoopAWhile();

        // The program loaded, all but the value changed after it was asked for.
        EXPECT_EQ (processor.presetName.get(), "Choir Rising");
        EXPECT_EQ (processor.getCurrentProgram(), 4);
        EXPECT_FLOAT_EQ (harness.get ("size"), 300.0f);
        EXPECT_FLOAT_EQ (harness.get ("shimmer"), 0.5f);
        EXPECT_FLOAT_EQ (harness.get ("mix"), later.mix);
    }
}

TEST_F (ProgramChange, TheHostCanPickAnyOfItsProgramsWhateverIsCurrent)
{
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    ASSERT_EQ (processor.currentProgram.load(), programsGivenToTheHost); // beyond the host's programs

    // The user saved "Mine" after tweaking program 0, "First Nimbra"; the host picks that again.
    for (const int program : { 0, 4, 29 })
    {
        SCOPED_TRACE (program);
        ASSERT_TRUE (processor.saveUserPreset ("Mine"));
        hostPicksProgram (program);
        EXPECT_EQ (processor.presetName.get(), processor.getProgramName (program));
        EXPECT_EQ (processor.getCurrentProgram(), program);
    }

    // A restored state whose program the host was never given: every pick loads too.
    harness.set ("size", 450.0f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
    xml->setAttribute ("program", 99);
    juce::AudioProcessor::copyXmlToBinary (*xml, session);
    processor.setStateInformation (session.getData(), (int) session.getSize());
    hostPicksProgram (0);
    EXPECT_EQ (processor.presetName.get(), "First Nimbra");
}

TEST_F (ProgramChange, AHostRestoreNeverLoadsAProgramOverTheRestoredValues)
{
    const struct
    {
        const char* current;
        std::function<void (ProgramChange&)> make;
    } cases[] = {
        { "a factory program", [] (ProgramChange& t) { t.processor.loadPreset (4); } },
        { "a user preset saved since the host loaded us", [] (ProgramChange& t) { t.processor.saveUserPreset ("Mine"); } },
        { "a program outside the list", [] (ProgramChange& t) { t.processor.currentProgram = 99; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        c.make (*this);
        const auto name = processor.presetName.get();
        harness.set ("size", 450.0f);
        juce::MemoryBlock session;
        processor.getStateInformation (session);

        processor.setStateInformation (session.getData(), (int) session.getSize());
        hostEchoesTheProgramAfterARestore();
        turnMessageLoopAWhile();

        EXPECT_EQ (processor.presetName.get(), name);
        EXPECT_FLOAT_EQ (harness.get ("size"), 450.0f);
    }
}

TEST_F (ProgramChange, ARestoreOrAnEditorChoiceOverridesAProgramChangeStillWaiting)
{
    harness.set ("size", 450.0f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    requestProgramFromAHostThread (4);
    processor.setStateInformation (session.getData(), (int) session.getSize());
    turnMessageLoopAWhile();
    EXPECT_FLOAT_EQ (harness.get ("size"), 450.0f);
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_EQ (processor.currentProgram.load(), 0);

    requestProgramFromAHostThread (4);
    processor.loadPreset (8);
    turnMessageLoopAWhile();
    EXPECT_EQ (processor.presetName.get(), "Reverse Glacier");
}

TEST_F (ProgramChange, AProgramPickedAndAStateRestoredInOneBreathLeaveTheHostNothingToSendBackOverTheState)
{
    /** A host that takes every value it hears of on the message thread for an edit of its own, and
        sends it back to the processor later, as VST3 hosts do through their next audio block. */
    struct EchoingHost final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                heard.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> heard;
    } host;

    harness.set ("mix", 0.123f);
    processor.presetName.set ("Project");
    juce::MemoryBlock project;
    processor.getStateInformation (project);
    processor.loadPreset (0);
    processor.addListener (&host);

    // Reopening a project, a host picks the program it last showed and restores the state over it at
    // once, on a thread of its own; the message thread turns in between.
    requestProgramFromAHostThread (4);
    juce::Thread::sleep (2);
    deliverPendingMessages();
    std::thread ([&] { processor.setStateInformation (project.getData(), (int) project.getSize()); }).join();
    turnMessageLoopAWhile();
    processor.removeListener (&host);

    for (const auto& [index, value] : host.heard)
        processor.getParameters()[index]->setValueNotifyingHost (value);
    EXPECT_EQ (processor.presetName.get(), "Project");
    EXPECT_FLOAT_EQ (harness.get ("mix"), 0.123f);
    EXPECT_FLOAT_EQ (harness.get ("size"), 120.0f);
}

TEST_F (ProgramChange, TheHostHearsOfAProgramTheEditorLoadedOnceItsCallHasReturned)
{
    // The host's own pick on the message thread loads at once; the host knows it already.
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.presetName.get(), "Choir Rising");
    turnMessageLoopAWhile();
    EXPECT_EQ (reports.count, 0);

    // The editor's choice is reported from a message of its own, never inside the call.
    processor.loadPreset (7);
    EXPECT_EQ (reports.count, 0);
    ASSERT_TRUE (turnMessageLoopUntil ([this] { return reports.count == 1; }));

    // A user preset saved since the host loaded us lies beyond its programs and is never reported:
    // JUCE's VST3 wrapper would load the last program the host knows instead.
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    processor.loadPreset (programsGivenToTheHost);
    turnMessageLoopAWhile();
    EXPECT_EQ (reports.count, 1);
}

TEST_F (ProgramChange, ASaveWhileAProgramChangeWaitsHoldsThatProgramAndWhatItWillLoad)
{
    harness.set ("mix", 0.9f);

    // The message thread is busy (this test does not turn it) while a host thread asks for a
    // program, changes Mix, and saves at once.
    juce::MemoryBlock saved;
    requestProgramFromAHostThread (4, [&] {
        harness.set ("mix", 0.25f);
        processor.getStateInformation (saved);
    });

    const auto state = readSaved (saved);
    EXPECT_EQ (state.name, "Choir Rising");
    EXPECT_EQ (state.program, 4);
    EXPECT_FLOAT_EQ (state.size, 300.0f);
    EXPECT_FLOAT_EQ (state.shimmer, 0.5f);
    EXPECT_FLOAT_EQ (state.mix, 0.25f);

    // Once the message thread turns, the processor holds what the project holds.
    turnMessageLoopAWhile();
    juce::MemoryBlock live;
    processor.getStateInformation (live);
    expectSameState (live, saved);
}

TEST_F (ProgramChange, ASaveDuringASlowLoadHoldsTheStateFromBeforeItWithoutWaiting)
{
    SlowHost slowHost;

    processor.addListener (&slowHost);
    std::atomic<bool> loadFinished { false };
    juce::MemoryBlock saved;
    bool savedWhileLoading = false;
    std::thread host ([&] {
        while (slowHost.heard < 7) // about 100 ms into the load
            juce::Thread::sleep (1);
        processor.getStateInformation (saved);
        savedWhileLoading = ! loadFinished;
    });

    processor.loadPreset (24); // "Breathing Cloud"
    loadFinished = true;
    host.join();
    processor.removeListener (&slowHost);

    EXPECT_TRUE (savedWhileLoading);
    const auto state = readSaved (saved);
    EXPECT_EQ (state.name, "Init");
    EXPECT_EQ (state.program, 0);
    EXPECT_FLOAT_EQ (state.size, 120.0f);
    EXPECT_FLOAT_EQ (state.mix, 0.5f);
}
} // namespace
