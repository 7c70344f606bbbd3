// Program changes from the host's threads, and what the host is told after a preset load.
#include "AllocationCounter.h"
#include "MessagePump.h"
#include "ProcessorHarness.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <thread>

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

class ProgramChange : public ::testing::Test
{
protected:
    ProgramChange()
    {
        processor.onPresetChanged = [this] { ++refreshes; };
        processor.addListener (&reports);
    }

    ~ProgramChange() override { processor.removeListener (&reports); }

    /** Asks for a program from a thread other than the message thread, as an audio thread would. */
    int setProgramAwayFromTheMessageThread (int index)
    {
        int allocations = -1;
        std::thread ([&] {
            const AllocationCounter counter;
            processor.setCurrentProgram (index);
            allocations = counter.count();
        }).join();
        return allocations;
    }

    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    ProcessorHarness harness;
    NimbraProcessor& processor = *harness.processor;
    ProgramReports reports;
    int refreshes = 0;
};

TEST_F (ProgramChange, AwayFromTheMessageThreadItWaitsForItWithoutAllocating)
{
    EXPECT_EQ (setProgramAwayFromTheMessageThread (4), 0);
    EXPECT_EQ (processor.getCurrentProgram(), 4); // what the host asked for last
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_FLOAT_EQ (harness.get ("size"), 120.0f);

    ASSERT_TRUE (turnMessageLoopUntil ([this] { return refreshes > 0; }));
    EXPECT_EQ (processor.presetName.get(), "Choir Rising");
    EXPECT_FLOAT_EQ (harness.get ("size"), 300.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (reports.count, 1);

    // Of several requests before the message thread turns, the last one is loaded, once.
    setProgramAwayFromTheMessageThread (7);
    setProgramAwayFromTheMessageThread (9);
    turnMessageLoopAWhile();
    EXPECT_EQ (processor.presetName.get(), "Held Chord");
    EXPECT_EQ (refreshes, 2);

    // A state saved before the message thread turns holds the program asked for.
    setProgramAwayFromTheMessageThread (7);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Stretch Ten Times");
    EXPECT_FLOAT_EQ (harness.get ("size"), 400.0f);
}

TEST_F (ProgramChange, ARestoreOrAnEditorChoiceOverridesAProgramChangeStillWaiting)
{
    harness.set ("size", 450.0f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    setProgramAwayFromTheMessageThread (4);
    processor.setStateInformation (session.getData(), (int) session.getSize());
    turnMessageLoopAWhile();
    EXPECT_FLOAT_EQ (harness.get ("size"), 450.0f);
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    setProgramAwayFromTheMessageThread (4);
    processor.loadPreset (8);
    turnMessageLoopAWhile();
    EXPECT_EQ (processor.presetName.get(), "Reverse Glacier");
}

TEST_F (ProgramChange, TheHostHearsOfEveryProgramItCanShow)
{
    processor.setCurrentProgram (4);
    EXPECT_EQ (reports.count, 1);

    // The host was given the 30 programs listed at construction; a later user preset lies beyond
    // them, and reporting it would make JUCE's wrapper load the last program the host knows.
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    ASSERT_EQ (processor.currentProgram.load(), 30);
    processor.loadPreset (30);
    EXPECT_EQ (reports.count, 1);
}

TEST_F (ProgramChange, AUserPresetSavedSinceTheHostLoadedUsNeverLandsOverARestore)
{
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    harness.set ("size", 450.0f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    processor.setStateInformation (session.getData(), (int) session.getSize());

    // After a restore JUCE's VST3 wrapper sets its program parameter to the current program,
    // clamped to the programs it was given, and loads that program when it differs.
    constexpr int programsGivenToTheHost = 30;
    const int current = processor.getCurrentProgram();
    const int hostProgram = juce::jlimit (0, programsGivenToTheHost - 1, current);
    if (hostProgram != current)
        processor.setCurrentProgram (hostProgram);

    EXPECT_EQ (current, 0);
    EXPECT_EQ (processor.currentProgram.load(), 30);
    EXPECT_EQ (processor.presetName.get(), "Mine");
    EXPECT_FLOAT_EQ (harness.get ("size"), 450.0f);
}
} // namespace
