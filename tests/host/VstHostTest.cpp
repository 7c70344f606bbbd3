// Loads the built Nimbra.vst3 through JUCE's VST3 host, as a DAW would, and drives it only through
// the host interface: parameters, audio, MIDI, bypass and the saved state.

#include "MessagePump.h"
#include "ParamSpecs.h"
#include "ParamValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::String bundlePath()
{
    return juce::SystemStats::getEnvironmentVariable ("NIMBRA_VST3", {});
}

juce::NormalisableRange<float> rangeOf (const ParamSpec& definition)
{
    return { definition.min, definition.max, 0.0f, definition.skew };
}

/** Calls processBlock from a thread of its own, as a host's audio callback does, while it exists. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun) : plugin (pluginToRun) {}
    ~AudioThread()
    {
        running = false;
        worker.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread worker { [this] { run(); } };
};

class HostedNimbra : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (bundlePath()).isDirectory()) << "NIMBRA_VST3 should name the built bundle, not '" << bundlePath() << "'";

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];

        juce::String error;
        plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioProcessorParameter& parameter (const char* id)
    {
        return *plugin->getParameters()[paramIndex (id)];
    }

    /** Sets a parameter from its plain value, through the host's normalised value. */
    void set (const char* id, float plainValue)
    {
        parameter (id).setValueNotifyingHost (rangeOf (paramSpecs()[(size_t) paramIndex (id)]).convertTo0to1 (plainValue));
    }

    /** Whether the host's own view of a parameter holds the plain value. */
    bool hostSees (const char* id, float plainValue)
    {
        const auto expected = rangeOf (paramSpecs()[(size_t) paramIndex (id)]).convertTo0to1 (plainValue);
        return std::abs (parameter (id).getValue() - expected) < 1.0e-4f;
    }

    /** The program parameter that JUCE's wrapper adds after the table and the bypass. */
    juce::AudioProcessorParameter& programParameter()
    {
        auto* program = plugin->getParameters()[(int) paramSpecs().size() + 1];
        EXPECT_EQ (program->getName (100), "Program");
        return *program;
    }

    void moveProgramTo (int program)
    {
        programParameter().setValueNotifyingHost ((float) program / (float) (plugin->getNumPrograms() - 1));
    }

    /** The processor's own state block, unwrapped from the host's: what the plug-in really holds. */
    std::unique_ptr<juce::XmlElement> pluginState()
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
            return {};
        juce::MemoryBlock component;
        if (! component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText()))
            return {};
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    /** A fresh instance under an empty home, so that only the factory presets are listed. */
    void reopenWithFactoryPresetsOnly()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("nimbra_host_home_" + juce::Uuid().toString());
        ASSERT_TRUE (home.createDirectory());
        const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        TearDown();
        SetUp();
        setenv ("HOME", savedHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    /** One block of a steady input; returns the largest output magnitude. */
    float process (float input, bool bypassed = false)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, blockSize);
        if (bypassed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);
        midi.clear();

        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                EXPECT_TRUE (std::isfinite (buffer.getSample (c, i)));
                peak = std::max (peak, std::abs (buffer.getSample (c, i) - (bypassed ? input : 0.0f)));
            }
        return peak;
    }

    /** The loudest block of a run of `blocks` blocks. */
    float processFor (int blocks, float input)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
            peak = std::max (peak, process (input));
        return peak;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F (HostedNimbra, DescribesItselfAsAnEffectWithMidiInput)
{
    EXPECT_EQ (description.name, "Nimbra");
    EXPECT_EQ (description.manufacturerName, "Tarvix");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Fx"));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 20.0, 1.0e-6);
}

TEST_F (HostedNimbra, SeesTheTableParametersInOrderThenBypassProgramAndTheControllers)
{
    const auto& specs = paramSpecs();
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), (int) specs.size() + 2);

    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& definition = specs[i];
        auto& hosted = *parameters[(int) i];
        SCOPED_TRACE (definition.id);
        EXPECT_EQ (hosted.getName (100), definition.name);

        juce::StringArray choices;
        choices.addTokens (definition.choices, "|", "");
        const auto range = rangeOf (definition);
        const auto expectedText = [&] (float plain)
        {
            return choices.isEmpty() ? formatParamValue (definition, plain) : choices[(int) plain];
        };

        EXPECT_NEAR (hosted.getDefaultValue(), range.convertTo0to1 (definition.defaultValue), 1.0e-6f);
        EXPECT_EQ (hosted.getCurrentValueAsText(), expectedText (definition.defaultValue));
        EXPECT_EQ (hosted.getText (0.0f, 100), expectedText (definition.min));
        EXPECT_EQ (hosted.getText (1.0f, 100), expectedText (definition.max));
        // Choices and the integer row are drawn as steps; everything else is continuous.
        EXPECT_EQ (hosted.isDiscrete(), definition.steps > 0);
        if (definition.steps > 0)
            EXPECT_EQ (hosted.getNumSteps(), definition.steps);
    }

    // JUCE's wrapper adds the bypass and the program, then the controllers a host's MIDI reaches us by.
    EXPECT_EQ (parameters[(int) specs.size()], plugin->getBypassParameter());
    EXPECT_EQ (parameters[(int) specs.size() + 1]->getName (100), "Program");
    EXPECT_EQ (parameters.size(), (int) specs.size() + 2 + 16 * 130);
    for (int i = (int) specs.size() + 2; i < parameters.size(); ++i)
        ASSERT_TRUE (parameters[i]->getName (100).startsWith ("MIDI CC ")) << i;
}

TEST_F (HostedNimbra, AutomationReachesTheSound)
{
    set ("mix", 0.0f);
    processFor (100, 0.25f); // let the mix glide to fully dry

    process (0.25f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (buffer.getSample (c, i), 0.25f, 1.0e-5f);
}

TEST_F (HostedNimbra, InGateModeANoteLetsTheGrainsIn)
{
    set ("midi_mode", 2.0f);
    set ("mix", 1.0f);
    set ("spray", 0.0f);
    processFor (100, 0.3f); // the mix glides to fully wet; no key, no grain
    EXPECT_LT (processFor (10, 0.3f), 1.0e-4f);

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 10);
    EXPECT_GT (processFor (50, 0.3f), 1.0e-3f);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    processFor (400, 0.3f); // the last grains and the tone filters' tails die away
    EXPECT_LT (processFor (10, 0.3f), 1.0e-4f);
}

TEST_F (HostedNimbra, TheHostsControllersFreezeTheRecordingAndReleaseTheNotes)
{
    set ("midi_mode", 2.0f);
    set ("mix", 1.0f);
    set ("spray", 0.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    processFor (100, 0.3f); // the mix glides to fully wet while the grains play the recording

    // The pedal holds the recording: the input falls silent, yet the grains still play what it held.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    processFor (200, 0.0f);
    EXPECT_GT (processFor (10, 0.0f), 1.0e-3f);

    // All Notes Off lets go of the note; in Gate mode no grain starts without one.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
    processFor (400, 0.0f);
    EXPECT_LT (processFor (10, 0.0f), 1.0e-4f);
}

TEST_F (HostedNimbra, BypassPassesTheInputThrough)
{
    set ("mix", 1.0f);
    set ("density", 100.0f);
    processFor (100, 0.4f);
    EXPECT_EQ (process (0.4f, true), 0.0f);
    EXPECT_EQ (process (-0.2f, true), 0.0f);
    EXPECT_GT (processFor (20, 0.4f), 0.0f);
}

TEST_F (HostedNimbra, StateSavedByTheHostComesBack)
{
    set ("size", 450.0f);
    set ("quant", 3.0f);
    set ("voices", 100.0f);
    set ("rev_mix", 0.5f);
    process (0.1f);

    const auto saved = [this] (const char* id) { return parameter (id).getValue(); };
    const float size = saved ("size"), quant = saved ("quant"), voices = saved ("voices"), reverb = saved ("rev_mix");

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    TearDown();
    SetUp(); // a fresh instance, as when the host reopens the project
    EXPECT_NE (saved ("size"), size);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    process (0.1f);

    EXPECT_NEAR (saved ("size"), size, 1.0e-6f);
    EXPECT_NEAR (saved ("quant"), quant, 1.0e-6f);
    EXPECT_NEAR (saved ("voices"), voices, 1.0e-6f);
    EXPECT_NEAR (saved ("rev_mix"), reverb, 1.0e-6f);
    EXPECT_EQ (parameter ("size").getCurrentValueAsText(), "450 ms");
}
/** The value of one PARAM child of the plug-in's saved state. */
double savedValue (const juce::XmlElement& state, const char* id)
{
    const auto* param = state.getChildByAttribute ("id", id);
    return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
}

TEST_F (HostedNimbra, OffersOneProgramPerPresetAndLoadsTheChosenOne)
{
    reopenWithFactoryPresetsOnly();
    ASSERT_EQ (plugin->getNumPrograms(), 30);
    EXPECT_EQ (plugin->getProgramName (0), "First Nimbra");
    EXPECT_EQ (plugin->getProgramName (4), "Choir Rising");
    EXPECT_EQ (plugin->getProgramName (29), "Gated Choir");

    set ("voices", 100.0f);
    plugin->setCurrentProgram (4);

    // A host that saves straight after the change saves the program's values, and soon sees them
    // itself: the plug-in loads the program on its own message thread, not the host's.
    const auto state = pluginState();
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (turnMessageLoopUntil ([this] { return hostSees ("size", 300.0f); }));
    EXPECT_EQ (plugin->getCurrentProgram(), 4);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Choir Rising");
    EXPECT_EQ (state->getIntAttribute ("program"), 4);
    EXPECT_NEAR (savedValue (*state, "size"), 300.0, 1.0e-3);
    EXPECT_NEAR (savedValue (*state, "shimmer"), 0.5, 1.0e-6);
    EXPECT_NEAR (savedValue (*state, "pitch"), 0.0, 1.0e-6);
    EXPECT_NEAR (savedValue (*state, "voices"), 100.0, 1.0e-6);
}

TEST_F (HostedNimbra, AProgramChangeWhileAudioRunsReachesTheHostAndASavedSessionKeepsTheUsersTweak)
{
    reopenWithFactoryPresetsOnly();
    const auto hostHoldsChoirRisingWithMix = [this] (float mix)
    {
        return hostSees ("size", 300.0f) && hostSees ("feedback", 0.7f) && hostSees ("mix", mix);
    };
    const auto pluginHoldsChoirRisingWithMix = [this] (float mix)
    {
        const auto state = pluginState();
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("program"), 4);
        EXPECT_NEAR (savedValue (*state, "size"), 300.0, 1.0e-3);
        EXPECT_NEAR (savedValue (*state, "feedback"), 0.7, 1.0e-6);
        EXPECT_NEAR (savedValue (*state, "mix"), mix, 1.0e-6);
    };

    std::vector<float> hostView;
    juce::MemoryBlock session;
    {
        AudioThread audio (*plugin);
        moveProgramTo (4); // "Choir Rising"
        EXPECT_TRUE (turnMessageLoopUntil ([&] { return hostHoldsChoirRisingWithMix (0.55f); }));
        pluginHoldsChoirRisingWithMix (0.55f);

        // The user turns Mix down and saves the session; the host keeps its own view beside it.
        set ("mix", 0.0f);
        turnMessageLoopAWhile();
        for (auto* hosted : plugin->getParameters())
            hostView.push_back (hosted->getValue());
        plugin->getStateInformation (session);

        // Reverting to the session straight after another program change gives the session back.
        moveProgramTo (7);
        plugin->setStateInformation (session.getData(), (int) session.getSize());
        turnMessageLoopAWhile();
        EXPECT_TRUE (hostHoldsChoirRisingWithMix (0.0f));
        pluginHoldsChoirRisingWithMix (0.0f);
    }

    // Reopening: the host restores the state, then sets every parameter to the value it kept.
    reopenWithFactoryPresetsOnly();
    plugin->setStateInformation (session.getData(), (int) session.getSize());
    const auto& parameters = plugin->getParameters();
    for (int i = 0; i < (int) paramSpecs().size() + 2; ++i)
        parameters[i]->setValueNotifyingHost (hostView[(size_t) i]);
    process (0.0f);
    turnMessageLoopAWhile();
    EXPECT_TRUE (hostHoldsChoirRisingWithMix (0.0f));
    pluginHoldsChoirRisingWithMix (0.0f);
}
} // namespace
