// The processor shared the way a host shares it: an audio thread processing, host threads reading
// programs and restoring state, and the message thread saving presets, all at once.
#include "AudioThread.h"
#include "MessagePump.h"
#include "NimbraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
/** A state block saved by another processor with every parameter at one normalised position. */
struct HostState
{
    // Builds a throwaway processor, moves every parameter to one normalised position, gives it a
    // preset name and program, and saves its state, so the block and the expected values come from
    // one moment.
    HostState (float position, const juce::String& name, int programIndex) : presetName (name), program (programIndex)
    {
        NimbraProcessor source;
        for (auto* parameter : source.getParameters())
        {
            parameter->setValueNotifyingHost (position);
            // The value is read back instead of storing the position, because a stepped parameter
            // may settle 0.2 somewhere else; holdsWhole compares against what the parameter really
            // took.
            values.push_back (parameter->getValue());
        }
        source.presetName.set (name);
        source.currentProgram = program;
        source.getStateInformation (block);
    }

    void restoreInto (NimbraProcessor& processor) const
    {
        // Only reads the block, so several host threads may restore the same HostState at once.
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::String presetName;
    int program;
    std::vector<float> values; // normalised, in parameter order
    juce::MemoryBlock block;
};

class ProcessorThreads : public testing::Test
{
protected:
    // Prepared before any AudioThread calls processBlock; the preset folder gets a fresh Uuid
    // name, so saves in one test never meet another test's presets.
    ProcessorThreads()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.setPresetFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                       .getChildFile ("Presets " + juce::Uuid().toString()));
    }

    /** Delivers messages on this, the message thread, until done says the other threads are through. */
    static void serveMessagesUntil (const std::function<bool()>& done)
    {
        // Work the other threads post for the message thread runs here while they go on; the
        // delivery after done turns true runs whatever they posted just before finishing.
        while (! done())
        {
            deliverPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        deliverPendingMessages();
    }

    bool holdsWhole (const HostState& state)
    {
        const auto& parameters = processor.getParameters();
        // state.values has one entry per parameter because HostState read them from a processor of
        // the same kind, in the same order.
        for (int i = 0; i < parameters.size(); ++i)
            if (std::abs (parameters[i]->getValue() - state.values[(size_t) i]) > 1.0e-5f)
                return false;
        return processor.presetName.get() == state.presetName && processor.currentProgram == state.program;
    }

    NimbraProcessor processor;
};

TEST_F (ProcessorThreads, ConcurrentRestoresEachLandWhole)
{
    const HostState low (0.2f, "Low", 3), high (0.8f, "High", 9);
    constexpr int restoresPerHost = 150;
    // Each host thread counts this down when its restores are over; the message thread serves
    // until it reaches zero.
    std::atomic<int> hostsRunning { 2 };

    {
        // Ends with the inner scope, so processing stops before holdsWhole reads the processor.
        const AudioThread audio (processor);
        const auto restoreOften = [&] (const HostState& state)
        {
            // State is captured by reference; low and high outlive both threads, which are joined
            // inside the scope.
            return std::thread ([this, &state, &hostsRunning]
            {
                for (int i = 0; i < restoresPerHost; ++i)
                    state.restoreInto (processor);
                --hostsRunning;
            });
        };
        auto first = restoreOften (low), second = restoreOften (high);
        // Messages are served until both hosts are done, and only then are the threads joined, so
        // the message thread never sits blocked in join while restores still run.
        serveMessagesUntil ([&] { return hostsRunning == 0; });
        first.join();
        second.join();
    }

    // Whichever restore came last decides everything: values, preset name and program together.
    EXPECT_TRUE (holdsWhole (low) || holdsWhole (high)) << processor.presetName.get();
}

TEST_F (ProcessorThreads, ProgramsStayReadableWhileSavesChangeTheList)
{
    juce::StringArray factoryNames;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        factoryNames.add (processor.getProgramName (i));
    const auto isKnownName = [&factoryNames] (const juce::String& name)
    {
        // Known names are Init, the takes saved below, and the factory programs listed before any
        // save.
        return name == "Init" || name.startsWith ("Take ") || factoryNames.contains (name);
    };

    const HostState saved (0.3f, "Saved", 2);
    constexpr int saves = 40;
    std::atomic<bool> saving { true };
    // The host loop goes on while saves run and for at least 20 rounds in all, even if saving ends
    // first.
    int unknownNames = 0, programsOutsideTheList = 0, rounds = 0; // written by the host thread only
    const int programsGivenToTheHost = processor.getNumPrograms();

    {
        const AudioThread audio (processor);
        std::thread host ([&]
        {
            for (; saving || rounds < 20; ++rounds)
            {
                const int count = processor.getNumPrograms();
                // Asks for one index below and one above the range too: with count 30 that is -1
                // to 30, and every name returned must still be a known one.
                for (int i = -1; i <= count; ++i)
                    unknownNames += isKnownName (processor.getProgramName (i)) ? 0 : 1;

                // A preset saved meanwhile is none of the host's programs.
                const int current = processor.getCurrentProgram();
                // Measured against the count taken before any save, since a saved take never
                // becomes one of the host's programs.
                const bool hostsOwn = current >= 0 && current < programsGivenToTheHost;
                programsOutsideTheList += hostsOwn || current == NimbraProcessor::noHostProgram ? 0 : 1;

                // What the editor does with the list, here on a thread of the host's.
                for (const auto& entry : processor.presets())
                    unknownNames += isKnownName (entry.name) ? 0 : 1;

                // Round 0, 4, 8 restore; round 2, 6, 10 pick a program, e.g. round 6 with count 30
                // picks program 6.
                if (rounds % 4 == 0)
                    saved.restoreInto (processor);
                if (rounds % 4 == 2)
                    processor.setCurrentProgram (rounds % count);
            }
        });

        for (int i = 0; i < saves; ++i)
        {
            // Each save is followed by a delivery, so work it posts for the message thread runs
            // before the next save.
            EXPECT_TRUE (processor.saveUserPreset ("Take " + juce::String (i)));
            deliverPendingMessages();
        }
        saving = false;
        host.join();
    }
    deliverPendingMessages();

    EXPECT_EQ (unknownNames, 0);
    EXPECT_EQ (programsOutsideTheList, 0);
    EXPECT_EQ (processor.getNumPrograms(), programsGivenToTheHost);
    // The list grows by exactly one entry per save: the factory presets plus 40 takes.
    EXPECT_EQ (processor.presets().size(), (size_t) (factoryNames.size() + saves));
}

TEST_F (ProcessorThreads, EverySaveHoldsOneProgramWhileProgramsLoadFromEveryThread)
{
    // What each program holds once loaded, read off a processor of its own.
    struct Loaded
    {
        juce::String name;
        float size, mix, feedback;
    };
    std::vector<Loaded> programs;
    {
        NimbraProcessor reference;
        // Reads plain values, the ones the saved state stores, not normalised positions.
        const auto raw = [&reference] (const char* id) { return reference.apvts.getRawParameterValue (id)->load(); };
        for (int p = 0; p < reference.getNumPrograms(); ++p)
        {
            reference.loadPreset (p);
            programs.push_back ({ reference.getProgramName (p), raw ("size"), raw ("mix"), raw ("feedback") });
        }
    }

    constexpr int savesWanted = 200;
    std::atomic<bool> loading { true };
    std::atomic<int> saves { 0 };
    // Written by the host thread only and read after it is joined.
    int mixedMoments = 0; // written by the saving thread only

    {
        const AudioThread audio (processor);
        std::thread host ([&]
        {
            for (int round = 0; loading; ++round)
            {
                if (round % 3 == 0)
                    processor.setCurrentProgram ((round * 7) % (int) programs.size());

                juce::MemoryBlock block;
                processor.getStateInformation (block);
                const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                // An unreadable state counts as mixed and is not counted among the saves.
                if (state == nullptr)
                {
                    ++mixedMoments;
                    continue;
                }
                const auto value = [&state] (const char* id)
                {
                    const auto* param = state->getChildByAttribute ("id", id);
                    // A missing parameter gives -1, which fails the comparison unless the program
                    // expects -1.
                    return param != nullptr ? (float) param->getDoubleAttribute ("value") : -1.0f;
                };
                const auto name = state->getStringAttribute ("presetName");
                const int program = state->getIntAttribute ("program");
                // Init is checked by size alone, exactly 120; any other name must match its
                // in-range program and that program's size within 1e-3 and mix and feedback within
                // 1e-6.
                const bool whole = name == "Init"
                    ? value ("size") == 120.0f
                    : juce::isPositiveAndBelow (program, (int) programs.size())
                          && name == programs[(size_t) program].name
                          && std::abs (value ("size") - programs[(size_t) program].size) < 1.0e-3f
                          && std::abs (value ("mix") - programs[(size_t) program].mix) < 1.0e-6f
                          && std::abs (value ("feedback") - programs[(size_t) program].feedback) < 1.0e-6f;
                mixedMoments += whole ? 0 : 1;
                // Only readable states count; the message thread keeps loading until 200 have been
                // taken.
                ++saves;
            }
        });

        // Saves made while the loads go on, a good many of them in the middle of one.
        for (int i = 0; saves < savesWanted; ++i)
        {
            // Steps through programs by 11, so loads keep changing what the host thread saves in
            // the middle of a load.
            processor.loadPreset ((i * 11) % (int) programs.size());
            deliverPendingMessages();
        }
        loading = false;
        host.join();
    }
    deliverPendingMessages();

    EXPECT_EQ (mixedMoments, 0);
}
} // namespace
