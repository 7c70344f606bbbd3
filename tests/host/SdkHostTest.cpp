// The built plug-in in a host made straight of the VST3 SDK's interfaces: the host picks programs and
// restores projects as a DAW does, and the plug-in must never call back into the host's
// restartComponent from inside those calls (a DAW that holds a lock across them would wait for itself).

#include "ParamSpecs.h"
#include "SdkHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
using sdkhost::HostedPlugin;
namespace Vst = Steinberg::Vst;

std::string bundlePath()
{
    return juce::SystemStats::getEnvironmentVariable ("NIMBRA_VST3", {}).toStdString();
}

float normalised (const ParamSpec& definition, float plain)
{
    return juce::NormalisableRange<float> (definition.min, definition.max, 0.0f, definition.skew).convertTo0to1 (plain);
}

/** A program, and some of the values it loads. */
struct Program
{
    int index;
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const Program choirRising { 4, "Choir Rising", { { "size", 300.0f }, { "shimmer", 0.5f }, { "feedback", 0.7f }, { "mix", 0.55f } } };
const Program eighthNotes { 10, "Eighth Notes", { { "size", 90.0f }, { "sync", 4.0f }, { "delay_mix", 0.25f }, { "mix", 0.6f } } };
const Program firstNimbra { 0, "First Nimbra", { { "size", 180.0f }, { "density", 18.0f }, { "spray", 0.35f }, { "mix", 0.5f } } };

class SdkHostedNimbra : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.isLoaded()) << plugin.error() << " (NIMBRA_VST3='" << bundlePath() << "')";
        ASSERT_GE (plugin.parameterCount(), (int) paramSpecs().size() + 2);
        programParameter = plugin.programParameter();
        ASSERT_NE (programParameter, Vst::kNoParamId);
        programCount = plugin.parameterInfo (indexOfProgram()).stepCount + 1;
        ASSERT_EQ (programCount, 30);
    }

    int indexOfProgram()
    {
        for (int i = 0; i < plugin.parameterCount(); ++i)
            if (plugin.parameterInfo (i).id == programParameter)
                return i;
        return -1;
    }

    /** The controller's id of a table parameter: the first 48 are the table's, in its order. */
    Vst::ParamID idOf (const juce::String& id)
    {
        return plugin.parameterInfo (paramIndex (id)).id;
    }

    bool controllerHolds (const Program& program)
    {
        for (const auto& [id, plain] : program.values)
            if (std::abs (plugin.controllerValue (idOf (id)) - normalised (paramSpecs()[(size_t) paramIndex (id)], plain)) > 1.0e-4)
                return false;
        return true;
    }

    void pick (const Program& program)
    {
        plugin.setControllerValue (programParameter, (double) program.index / (double) (programCount - 1));
    }

    /** The plug-in's own saved state, out of the component's block. */
    std::unique_ptr<juce::XmlElement> pluginState()
    {
        const auto block = plugin.componentState();
        return juce::AudioProcessor::getXmlFromBinary (block.data(), (int) block.size());
    }

    /** The controller shows every table parameter as the processor holds it. */
    void expectControllerAgreesWithTheProcessor()
    {
        const auto state = pluginState();
        ASSERT_NE (state, nullptr);
        for (const auto& definition : paramSpecs())
        {
            const auto* param = state->getChildByAttribute ("id", definition.id);
            ASSERT_NE (param, nullptr) << definition.id;
            EXPECT_NEAR (plugin.controllerValue (idOf (definition.id)),
                         normalised (definition, (float) param->getDoubleAttribute ("value")), 1.0e-4)
                << definition.id;
        }
    }

    /** Opens the editor, or closes it; false when it would not open. */
    bool showEditor (bool open)
    {
        if (open)
            return plugin.openEditor();
        plugin.closeEditor();
        return true;
    }

    void expectNoRestartInsideAHostCall()
    {
        for (const auto& call : plugin.handler.restartsInsideHostCalls())
            ADD_FAILURE() << "restartComponent was called from inside the host's " << call;
    }

    HostedPlugin plugin { bundlePath() };
    Vst::ParamID programParameter = Vst::kNoParamId;
    int programCount = 0;
};

TEST_F (SdkHostedNimbra, APickedProgramLoadsWithoutRestartingTheComponentInsideTheCall)
{
    for (const bool editorOpen : { true, false })
    {
        SCOPED_TRACE (editorOpen ? "with the editor open" : "with the editor closed");
        ASSERT_TRUE (showEditor (editorOpen));
        plugin.startAudio();

        for (const auto* program : { &choirRising, &eighthNotes, &firstNimbra })
        {
            SCOPED_TRACE (program->name);
            pick (*program);

            // With its editor open the plug-in serves its messages on the host's thread, so the
            // program loads inside the call; otherwise on its own message thread, a moment later
            // (and whatever it tells the host then comes from that thread, inside no call of ours).
            if (editorOpen)
                EXPECT_TRUE (controllerHolds (*program));
            EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (*program); }));

            plugin.turnMessageLoopFor (200);
            expectControllerAgreesWithTheProcessor();
            const auto state = pluginState();
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (state->getStringAttribute ("presetName"), program->name);
            EXPECT_EQ (state->getIntAttribute ("program"), program->index);
        }
        plugin.stopAudio();
    }

    expectNoRestartInsideAHostCall();
}

TEST_F (SdkHostedNimbra, ARestoredProjectKeepsItsTweakWithoutRestartingTheComponentInsideTheCall)
{
    for (const bool editorOpen : { true, false })
    {
        SCOPED_TRACE (editorOpen ? "with the editor open" : "with the editor closed");
        ASSERT_TRUE (showEditor (editorOpen));
        plugin.startAudio();

        // Each round starts from another program than the one the last round restored.
        const auto& tweaked = editorOpen ? choirRising : firstNimbra;
        pick (tweaked);
        ASSERT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (tweaked); }));
        const auto mix = idOf ("mix");
        plugin.setControllerValue (mix, 0.1);
        plugin.turnMessageLoopFor (100);
        const auto project = plugin.componentState();

        pick (eighthNotes);
        ASSERT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (eighthNotes); }));
        plugin.turnMessageLoopFor (100);
        const int restartsBefore = plugin.handler.restarts();
        plugin.restoreState (project);

        // With the editor open the plug-in shares the host's thread, and the host hears that every
        // value changed once its call has returned.
        if (editorOpen)
            EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return plugin.handler.restarts() > restartsBefore; }));
        plugin.turnMessageLoopFor (200);
        EXPECT_NEAR (plugin.controllerValue (mix), 0.1, 1.0e-4);
        EXPECT_NEAR (plugin.controllerValue (idOf ("size")), normalised (paramSpecs()[(size_t) paramIndex ("size")], tweaked.values[0].second), 1.0e-4);
        expectControllerAgreesWithTheProcessor();
        plugin.stopAudio();
    }
    expectNoRestartInsideAHostCall();
    EXPECT_EQ (plugin.handler.restartsOffTheHostThread(), 0);
}

TEST_F (SdkHostedNimbra, ASaveWhileAPickedProgramWaitsHoldsItAndTellsTheHostNothingInsideTheCall)
{
    ASSERT_TRUE (plugin.openEditor());

    // A host thread other than the one serving the plug-in's messages picks the program; the
    // program waits for the message loop, which this thread turns, and the host saves first.
    std::thread ([this] { pick (choirRising); }).join();
    const auto state = pluginState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), choirRising.name);
    EXPECT_EQ (state->getIntAttribute ("program"), choirRising.index);
    EXPECT_EQ (plugin.handler.editsInside ("getState"), 0);

    EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (choirRising); }));
    plugin.turnMessageLoopFor (100);
    expectControllerAgreesWithTheProcessor();
    expectNoRestartInsideAHostCall();
}

TEST_F (SdkHostedNimbra, AProgramTheHostWasNeverGivenReadsInRangeAndSentBackLoadsNothing)
{
    ASSERT_TRUE (plugin.openEditor());
    const auto size = idOf ("size");
    plugin.setControllerValue (size, 0.25);
    const auto saved = plugin.componentState();

    // The project's own state heads the block; JUCE's private data follows it.
    const auto projectWithProgram = [&saved] (int program)
    {
        const int textLength = (int) juce::ByteOrder::littleEndianInt (saved.data() + 4);
        const auto ownSize = (size_t) textLength + 9;
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.data(), (int) ownSize);
        xml->setAttribute ("presetName", "Mine");
        xml->setAttribute ("program", program);
        juce::MemoryBlock own;
        juce::AudioProcessor::copyXmlToBinary (*xml, own);
        std::vector<char> block (own.begin(), own.end());
        block.insert (block.end(), saved.begin() + (long) ownSize, saved.end());
        return block;
    };

    const auto projectIsIntact = [&]
    {
        const auto state = pluginState();
        return state != nullptr && state->getStringAttribute ("presetName") == "Mine"
            && std::abs (plugin.controllerValue (size) - 0.25) < 1.0e-4;
    };

    // A user preset saved since the host loaded us, and one missing on this machine.
    for (const int program : { programCount, 99 })
    {
        SCOPED_TRACE (program);
        const auto echoes = { "as read", "clamped", "rounded to a float" };
        for (const std::string echo : echoes)
        {
            SCOPED_TRACE (echo);
            plugin.restoreState (projectWithProgram (program));
            plugin.turnMessageLoopFor (100);
            ASSERT_TRUE (projectIsIntact());

            const double read = plugin.controllerValue (programParameter);
            EXPECT_GE (read, 0.0);
            EXPECT_LE (read, 1.0);

            const double sentBack = echo == "clamped" ? std::clamp (read, 0.0, 1.0)
                                  : echo == "rounded to a float" ? (double) (float) read
                                                                 : read;
            plugin.setControllerValue (programParameter, sentBack);
            plugin.turnMessageLoopFor (100);
            EXPECT_TRUE (projectIsIntact());
        }

        // Any of its programs the host picks loads, the first one too.
        pick (firstNimbra);
        EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (firstNimbra); }));
    }
    expectNoRestartInsideAHostCall();
}

TEST_F (SdkHostedNimbra, AProjectsClaimedPrivateDataSizeIsCheckedAgainstItsBlock)
{
    const auto size = idOf ("size");
    plugin.setControllerValue (size, 0.25);
    const auto saved = plugin.componentState();

    // The block ends with JUCE's private data, its size as a 64-bit number, and an identifier.
    const std::string identifier = "JUCEPrivateData";
    ASSERT_GT (saved.size(), identifier.size() + 16);
    ASSERT_EQ (std::string (saved.end() - (long) identifier.size(), saved.end()), identifier);
    const auto sizeField = saved.size() - identifier.size() - sizeof (std::uint64_t);
    std::uint64_t exact = 0;
    std::memcpy (&exact, saved.data() + sizeField, sizeof exact);
    ASSERT_GT (exact, 0u);

    const auto withClaimedSize = [&] (std::uint64_t claimed)
    {
        auto block = saved;
        std::memcpy (block.data() + sizeField, &claimed, sizeof claimed);
        return block;
    };

    const struct
    {
        const char* what;
        std::vector<char> block;
        bool restores;
    } cases[] = {
        { "0", withClaimedSize (0), true },
        { "exact", withClaimedSize (exact), true },
        { "exact + 1", withClaimedSize (exact + 1), true },
        { "2^31", withClaimedSize (std::uint64_t (1) << 31), true },
        { "2^63", withClaimedSize (std::uint64_t (1) << 63), true },
        { "2^64 - 1", withClaimedSize (~std::uint64_t (0)), true },
        // A header with no text, 16 MiB of private data claimed, then the identifier: 31 bytes.
        { "a crafted 31-byte block", [&identifier]
          {
              std::vector<char> block { 'V', 'C', '2', '!', 0, 0, 0, 0 };
              const std::uint64_t claimed = 16 * 1024 * 1024;
              block.insert (block.end(), reinterpret_cast<const char*> (&claimed), reinterpret_cast<const char*> (&claimed) + 8);
              block.insert (block.end(), identifier.begin(), identifier.end());
              return block;
          }(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        plugin.setControllerValue (size, 0.75);
        plugin.restoreState (c.block);
        plugin.turnMessageLoopFor (50);
        const auto state = pluginState();
        ASSERT_NE (state, nullptr);
        const auto expected = normalised (paramSpecs()[(size_t) paramIndex ("size")], (float) state->getChildByAttribute ("id", "size")->getDoubleAttribute ("value"));
        EXPECT_NEAR (expected, c.restores ? 0.25 : 0.75, 1.0e-4);
    }
}
} // namespace
