// What the host and the user are given stays true while they act at once: the host's program numbers
// keep naming the presets it was told of, and every saved state, every user preset file and the live
// state hold one moment (one preset's or one restore's values, under its own name and program).
#include "AudioThread.h"
#include "MessagePump.h"
#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "PresetTestHome.h"
#include "SlowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace
{
/** Plain values in table order, but for Voices, which neither presets nor these tests change. */
using Values = std::vector<double>;

bool sameValues (const Values& a, const Values& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-5 * std::max (1.0, std::abs (a[i])))
            return false;
    return true;
}

Values valuesOf (const std::function<std::optional<double> (const ParamSpec&)>& stored)
{
    Values values;
    for (const auto& definition : paramSpecs())
        if (! definition.notInPresets)
            values.push_back (stored (definition).value_or (definition.defaultValue));
    return values;
}

Values liveValues (NimbraProcessor& processor)
{
    return valuesOf ([&processor] (const ParamSpec& definition) {
        return std::optional<double> (processor.apvts.getRawParameterValue (definition.id)->load());
    });
}

/** A saved state: its name, its program and its values. */
struct SavedMoment
{
    juce::String name;
    int program = -1;
    Values values;
};

std::optional<SavedMoment> readState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return std::nullopt;
    return SavedMoment { xml->getStringAttribute ("presetName"), xml->getIntAttribute ("program", -1),
                         valuesOf ([&xml] (const ParamSpec& definition) -> std::optional<double> {
                             if (const auto* param = xml->getChildByAttribute ("id", definition.id))
                                 return param->getDoubleAttribute ("value");
                             return std::nullopt;
                         }) };
}

Values readPresetFile (const juce::File& file)
{
    const auto document = juce::JSON::parse (file);
    return valuesOf ([&document] (const ParamSpec& definition) -> std::optional<double> {
        const auto value = document["params"][juce::Identifier (definition.id)];
        return value.isVoid() ? std::nullopt : std::optional<double> ((double) value);
    });
}

/** The values each factory preset loads, by name, and the defaults under "Init". */
std::map<juce::String, Values> factoryMoments()
{
    std::map<juce::String, Values> moments;
    NimbraProcessor reference;
    moments["Init"] = liveValues (reference);
    for (int program = 0; program < (int) reference.presets().size(); ++program)
    {
        reference.loadPreset (program);
        moments[reference.presetName.get()] = liveValues (reference);
    }
    return moments;
}

void serveMessagesUntil (const std::function<bool()>& done)
{
    while (! done())
    {
        deliverPendingMessages();
        juce::Thread::sleep (1);
    }
    deliverPendingMessages();
}

TEST (StateMoments, TheHostsProgramsLoadThePresetsItWasToldOfAfterASaveSortsBeforeThem)
{
    PresetTestHome home;
    home.presetFolder().createDirectory();
    ASSERT_TRUE (home.presetFolder().getChildFile ("Bee.json").replaceWithText (R"({ "name": "Bee", "params": { "size": 777 } })"));

    NimbraProcessor processor; // the host loads us with "Bee" as its program 30
    constexpr int bee = 30;
    ASSERT_EQ (processor.getNumPrograms(), 31);
    ASSERT_EQ (processor.getProgramName (bee), "Bee");

    // "Ant" sorts before "Bee" in the list; to the host it is no program at all.
    processor.apvts.getParameter ("size")->setValueNotifyingHost (0.1f);
    ASSERT_TRUE (processor.saveUserPreset ("Ant"));
    EXPECT_EQ (processor.getNumPrograms(), 31);
    EXPECT_EQ (processor.getProgramName (bee), "Bee");
    EXPECT_EQ (processor.getCurrentProgram(), NimbraProcessor::noHostProgram);

    for (const bool fromAHostThread : { false, true })
    {
        SCOPED_TRACE (fromAHostThread ? "picked on a host thread" : "picked on the message thread");
        processor.loadPreset (0);
        if (fromAHostThread)
            std::thread ([&processor] { processor.setCurrentProgram (bee); }).join();
        else
            processor.setCurrentProgram (bee);
        ASSERT_TRUE (turnMessageLoopUntil ([&processor] { return processor.presetName.get() != "First Nimbra"; }));

        EXPECT_EQ (processor.presetName.get(), "Bee");
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("size")->load(), 777.0f);
        EXPECT_EQ (processor.getCurrentProgram(), bee);
        EXPECT_EQ (processor.presets()[(size_t) processor.currentPresetIndex()].name, "Bee");
    }
}

TEST (StateMoments, EverySaveHoldsOneMomentWhateverInterleaves)
{
    PresetTestHome home;
    const auto moments = factoryMoments();
    NimbraProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const int programs = processor.getNumPrograms();

    constexpr int takes = 60;
    std::atomic<bool> going { true };
    std::vector<juce::MemoryBlock> statesSaved; // by the saving thread only
    std::atomic<int> restores { 0 };

    {
        const AudioThread audio (processor);

        // The host picks programs on a thread of its own...
        std::thread picking ([&] {
            for (int round = 0; going; ++round)
            {
                processor.setCurrentProgram ((round * 7) % programs);
                juce::Thread::sleep (1);
            }
        });

        // ...and saves and restores projects on another.
        std::thread saving ([&] {
            juce::Random random (11);
            while (going)
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);
                statesSaved.push_back (block);
                if (statesSaved.size() > 1 && random.nextInt (3) == 0)
                {
                    const auto& earlier = statesSaved[(size_t) random.nextInt ((int) statesSaved.size())];
                    processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
                    ++restores;
                }
            }
        });

        // The user loads presets and saves takes of them on the message thread.
        for (int take = 0; take < takes; ++take)
        {
            processor.loadPreset ((take * 11) % programs);
            deliverPendingMessages();
            ASSERT_TRUE (processor.saveUserPreset ("Take " + juce::String (take)));
            deliverPendingMessages();
        }

        going = false;
        picking.join();
        saving.join();
        deliverPendingMessages();
    }
    EXPECT_GT (restores.load(), 0);

    // Every take holds one moment: the values of Init or of a factory preset.
    std::map<juce::String, Values> takeValues;
    int mixedTakes = 0;
    for (int take = 0; take < takes; ++take)
    {
        const auto name = "Take " + juce::String (take);
        const auto values = readPresetFile (home.presetFolder().getChildFile (name + ".json"));
        takeValues[name] = values;
        const bool known = std::any_of (moments.begin(), moments.end(), [&values] (const auto& moment) {
            return sameValues (moment.second, values);
        });
        mixedTakes += known ? 0 : 1;
    }
    EXPECT_EQ (mixedTakes, 0) << "of " << takes << " preset files";

    // Every saved state holds the values of the preset it names, a factory preset under its program
    // (a take's program is its place in the list when it was saved, which later takes moved).
    const auto list = processor.presets();
    const auto holdsWhatItNames = [&] (const SavedMoment& moment) {
        const bool isTake = moment.name.startsWith ("Take ");
        const auto& known = isTake ? takeValues : moments;
        const auto values = known.find (moment.name);
        if (values == known.end() || ! sameValues (values->second, moment.values))
            return false;
        return isTake || moment.name == "Init"
            || (juce::isPositiveAndBelow (moment.program, (int) list.size()) && list[(size_t) moment.program].name == moment.name);
    };
    int mixedStates = 0;
    for (const auto& block : statesSaved)
    {
        const auto state = readState (block);
        mixedStates += state && holdsWhatItNames (*state) ? 0 : 1;
    }
    EXPECT_EQ (mixedStates, 0) << "of " << statesSaved.size() << " saved states";

    // And so does the live state.
    const SavedMoment live { processor.presetName.get(), processor.currentProgram.load(), liveValues (processor) };
    EXPECT_TRUE (holdsWhatItNames (live)) << live.name << ", program " << live.program;
}

TEST (StateMoments, EveryPresetFileAndTheNameItGivesHoldOneMomentWhileTheHostRestores)
{
    // Two projects, with every value at one end of its range or the other.
    const auto project = [] (float position, const juce::String& name) {
        NimbraProcessor source;
        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost (position);
        source.presetName.set (name);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return std::pair (block, liveValues (source));
    };
    const auto [low, lowValues] = project (0.2f, "Low");
    const auto [high, highValues] = project (0.8f, "High");

    PresetTestHome home;
    NimbraProcessor processor;
    const auto initValues = liveValues (processor); // what a take holds before the first restore lands
    constexpr int takes = 100;
    std::atomic<bool> saving { true };

    std::thread host ([&, &lowBlock = low, &highBlock = high] {
        for (int round = 0; saving; ++round)
        {
            const auto& block = round % 2 == 0 ? lowBlock : highBlock;
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }
    });
    for (int take = 0; take < takes; ++take)
    {
        ASSERT_TRUE (processor.saveUserPreset ("Take " + juce::String (take)));
        deliverPendingMessages();
    }
    saving = false;
    host.join();
    deliverPendingMessages();

    int mixedTakes = 0;
    for (int take = 0; take < takes; ++take)
    {
        const auto values = readPresetFile (home.presetFolder().getChildFile ("Take " + juce::String (take) + ".json"));
        mixedTakes += sameValues (values, lowValues) || sameValues (values, highValues) || sameValues (values, initValues) ? 0 : 1;
    }
    EXPECT_EQ (mixedTakes, 0) << "of " << takes << " preset files";

    // The last word is a restore's, or the last take's, whole.
    const auto name = processor.presetName.get();
    const auto live = liveValues (processor);
    if (name.startsWith ("Take "))
        EXPECT_TRUE (sameValues (live, readPresetFile (home.presetFolder().getChildFile (name + ".json")))) << name;
    else
        EXPECT_TRUE (name == "Low" ? sameValues (live, lowValues) : name == "High" && sameValues (live, highValues)) << name;
}

TEST (StateMoments, ARestoreLandsWholeAfterTheLoadItInterruptsHoweverSlowTheHost)
{
    SlowHost slowHost;

    PresetTestHome home;
    NimbraProcessor processor;
    processor.apvts.getParameter ("mix")->setValueNotifyingHost (0.123f);
    processor.presetName.set ("Project");
    processor.currentProgram = 7;
    juce::MemoryBlock project;
    processor.getStateInformation (project);
    const auto restored = readState (project);
    ASSERT_TRUE (restored);
    processor.loadPreset (0);

    processor.addListener (&slowHost);
    juce::MemoryBlock savedAfterTheRestore;
    std::atomic<bool> restoreReturned { false };
    std::thread host ([&] {
        while (slowHost.heard < 5) // well into the load
            juce::Thread::sleep (1);
        processor.setStateInformation (project.getData(), (int) project.getSize());
        restoreReturned = true;
        processor.getStateInformation (savedAfterTheRestore);
    });

    processor.loadPreset (24); // "Breathing Cloud": 47 values, well over half a second with this host
    serveMessagesUntil ([&] { return restoreReturned.load(); });
    host.join();
    deliverPendingMessages();
    processor.removeListener (&slowHost);

    const SavedMoment live { processor.presetName.get(), processor.currentProgram.load(), liveValues (processor) };
    EXPECT_EQ (live.name, "Project");
    EXPECT_EQ (live.program, 7);
    EXPECT_TRUE (sameValues (live.values, restored->values));

    const auto saved = readState (savedAfterTheRestore);
    ASSERT_TRUE (saved);
    EXPECT_EQ (saved->name, "Project");
    EXPECT_TRUE (sameValues (saved->values, restored->values));
}
} // namespace
