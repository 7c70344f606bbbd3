// The built plug-in in a host made straight of the VST3 SDK's interfaces: the host picks programs and
// restores projects as a DAW does, and the plug-in must never call back into the host's
// restartComponent from inside those calls (a DAW that holds a lock across them would wait for itself).
// The host also takes the editor's window away as hosts and window managers do, and no X error of the
// plug-in's may reach the host's handler (GDK's ends the process).

#include "FatalXErrors.h"
#include "ParamSpecs.h"
#include "SdkHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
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
        if (editorOpen)
            ASSERT_TRUE (plugin.openEditor());
        else
            plugin.closeEditor();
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
    ASSERT_TRUE (plugin.openEditor());
    plugin.startAudio();

    pick (choirRising);
    const auto mix = idOf ("mix");
    plugin.setControllerValue (mix, 0.1);
    plugin.turnMessageLoopFor (100);
    const auto project = plugin.componentState();

    pick (eighthNotes);
    plugin.turnMessageLoopFor (100);
    const int restartsBefore = plugin.handler.restarts();
    plugin.restoreState (project);

    // The host hears that every value changed, after its call has returned.
    EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return plugin.handler.restarts() > restartsBefore; }));
    EXPECT_NEAR (plugin.controllerValue (mix), 0.1, 1.0e-4);
    EXPECT_NEAR (plugin.controllerValue (idOf ("size")), normalised (paramSpecs()[(size_t) paramIndex ("size")], 300.0f), 1.0e-4);
    expectControllerAgreesWithTheProcessor();
    expectNoRestartInsideAHostCall();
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

// A host may destroy the window it gave the editor before it removes the view, and a window manager
// destroys its frames when it likes, while messages about them still wait for the plug-in. A GDK host
// ends the process on any X error it has not trapped itself: none of the plug-in's may reach it.
TEST_F (SdkHostedNimbra, AFrameDestroyedUnderTheEditorWithMessagesWaitingLeavesTheHostsErrorHandlerAlone)
{
    using namespace sdkhost;
    const struct
    {
        const char* what;
        std::function<void()> queue;
    } cases[] = {
        { "embedded, activated and focused", [this]
          {
              plugin.sendXEmbed (embeddedNotify);
              plugin.sendXEmbed (windowActivate);
              plugin.focusEditor();
              plugin.sendXEmbed (focusIn);
          } },
        { "losing the focus", [this]
          {
              plugin.focusEditor();
              plugin.sendXEmbed (focusOut);
              plugin.sendXEmbed (windowDeactivate);
          } },
        { "the frame moved", [this] { plugin.moveFrame(); } },
        { "nothing", [] {} },
    };

    const auto openAndShow = [this]
    {
        return plugin.openEditor() && plugin.turnMessageLoopUntil ([this] { return plugin.viewableEditorWindow() != 0; });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const FatalXErrors hostHandler;
        ASSERT_TRUE (openAndShow());
        plugin.turnMessageLoopFor (100);
        const auto size = plugin.editorSize();
        c.queue();
        plugin.destroyFrame();
        plugin.turnMessageLoopFor (100);
        EXPECT_EQ (plugin.editorSize(), size) << "a window that is gone keeps its size";
        plugin.closeEditor();
        plugin.turnMessageLoopFor (100);
        EXPECT_EQ (hostHandler.seen(), std::vector<std::string> {});
    }

    // The host goes on: the editor opens again, and closes in the usual order.
    const FatalXErrors hostHandler;
    EXPECT_TRUE (openAndShow());
    plugin.closeEditor();
    plugin.turnMessageLoopFor (100);
    EXPECT_EQ (hostHandler.seen(), std::vector<std::string> {});
}
} // namespace
