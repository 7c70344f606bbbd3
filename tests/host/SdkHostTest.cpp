// The built plug-in in a host made straight of the VST3 SDK's interfaces: the host picks programs and
// restores projects as a DAW does, and the plug-in must never call back into the host's
// restartComponent from inside those calls (a DAW that holds a lock across them would wait for itself).
// The host also takes the editor's window away as hosts and window managers do, and no X error of the
// plug-in's may reach the host's handler (GDK's ends the process).

#include "FatalXErrors.h"
#include "HostileSupport.h"
#include "ParamSpecs.h"
#include "SdkHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// A component's state ends with JUCE's private data, its size as a 64-bit number, and this identifier.
const std::string privateDataIdentifier = "JUCEPrivateData";

size_t privateDataSizeField (const std::vector<char>& block)
{
    return block.size() - privateDataIdentifier.size() - sizeof (std::uint64_t);
}

std::uint64_t privateDataSize (const std::vector<char>& block)
{
    std::uint64_t size = 0;
    std::memcpy (&size, block.data() + privateDataSizeField (block), sizeof size);
    return size;
}

/** The plug-in's own state, then a 64-bit zero, the private data and the trailer, as the wrapper
    writes them. */
std::vector<char> withPrivateData (std::vector<char> ownState, const juce::MemoryBlock& privateData)
{
    const auto append = [&ownState] (const void* data, size_t size)
    {
        ownState.insert (ownState.end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
    };
    const std::uint64_t zero = 0, size = privateData.getSize();
    append (&zero, sizeof zero);
    append (privateData.getData(), privateData.getSize());
    append (&size, sizeof size);
    append (privateDataIdentifier.data(), privateDataIdentifier.size());
    return ownState;
}

/** Private data in ValueTree's binary form, as a damaged or crafted project holds it. */
namespace privateData
{
/** A tree holding one tree, `depth` levels down. */
juce::MemoryBlock nestedTrees (int depth)
{
    juce::MemoryOutputStream out;
    for (int level = 0; level <= depth; ++level)
    {
        out.writeString ("a");
        out.writeCompressedInt (0); // properties
        out.writeCompressedInt (level < depth ? 1 : 0); // children
    }
    return out.getMemoryBlock();
}

/** A tree whose bypass is an array holding one array, `depth` levels down. */
juce::MemoryBlock nestedArrays (int depth)
{
    juce::MemoryOutputStream out;
    out.writeString (privateDataIdentifier);
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    for (int level = 0; level < depth; ++level)
    {
        out.writeCompressedInt (3); // the value's size, which the reader of arrays does not use
        out.writeByte (7);          // an array
        out.writeCompressedInt (1);
    }
    out.writeCompressedInt (0); // nothing
    out.writeCompressedInt (0); // children
    return out.getMemoryBlock();
}

/** A tree that claims `count` properties and holds none. */
juce::MemoryBlock claimingProperties (int count)
{
    juce::MemoryOutputStream out;
    out.writeString (privateDataIdentifier);
    out.writeCompressedInt (count);
    return out.getMemoryBlock();
}

/** What JUCE writes for a bypassed plug-in, with a value of every kind and a child beside it. */
juce::MemoryBlock bypassedAmongValuesOfEveryKind()
{
    juce::ValueTree tree (privateDataIdentifier.c_str());
    tree.setProperty ("Bypass", true, nullptr)
        .setProperty ("int", 7, nullptr)
        .setProperty ("int64", (juce::int64) 1 << 40, nullptr)
        .setProperty ("double", 0.5, nullptr)
        .setProperty ("false", false, nullptr)
        .setProperty ("string", juce::String (juce::CharPointer_UTF8 ("t\xc3\xa9xt")), nullptr)
        .setProperty ("binary", juce::MemoryBlock ("\0\1\2", 3), nullptr)
        .setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    tree.appendChild (juce::ValueTree ("Child").setProperty ("x", 1, nullptr), nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}
} // namespace privateData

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

    /** The size, normalised, as the plug-in's saved state holds it. */
    double savedSize()
    {
        const auto state = pluginState();
        const auto* param = state != nullptr ? state->getChildByAttribute ("id", "size") : nullptr;
        return param != nullptr ? normalised (paramSpecs()[(size_t) paramIndex ("size")], (float) param->getDoubleAttribute ("value"))
                                : -1.0;
    }

    /** The wrapper's own bypass, which it keeps in the private data: the plug-in has none. */
    Vst::ParamID bypassParameter()
    {
        for (int i = 0; i < plugin.parameterCount(); ++i)
            if ((plugin.parameterInfo (i).flags & Vst::ParameterInfo::kIsBypass) != 0)
                return plugin.parameterInfo (i).id;
        return Vst::kNoParamId;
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

    // A new instance holds no program: its value reads in range, and the first program loads too.
    const double fresh = plugin.controllerValue (programParameter);
    EXPECT_GE (fresh, 0.0);
    EXPECT_LE (fresh, 1.0);
    pick (firstNimbra);
    EXPECT_TRUE (plugin.turnMessageLoopUntil ([&] { return controllerHolds (firstNimbra); }));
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

    ASSERT_GT (saved.size(), privateDataIdentifier.size() + 16);
    ASSERT_EQ (std::string (saved.end() - (long) privateDataIdentifier.size(), saved.end()), privateDataIdentifier);
    const auto sizeField = privateDataSizeField (saved);
    const auto exact = privateDataSize (saved);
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
        { "a crafted 31-byte block", []
          {
              std::vector<char> block { 'V', 'C', '2', '!', 0, 0, 0, 0 };
              const std::uint64_t claimed = 16 * 1024 * 1024;
              block.insert (block.end(), reinterpret_cast<const char*> (&claimed), reinterpret_cast<const char*> (&claimed) + 8);
              block.insert (block.end(), privateDataIdentifier.begin(), privateDataIdentifier.end());
              return block;
          }(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        plugin.setControllerValue (size, 0.75);
        plugin.restoreState (c.block);
        plugin.turnMessageLoopFor (50);
        EXPECT_NEAR (savedSize(), c.restores ? 0.25 : 0.75, 1.0e-4);
    }
}

TEST_F (SdkHostedNimbra, AProjectsPrivateDataIsReadOnlyWithinBoundsAndOurOwnStateLoadsEitherWay)
{
    const auto size = idOf ("size");
    const auto bypass = bypassParameter();
    ASSERT_NE (bypass, Vst::kNoParamId);
    plugin.setControllerValue (size, 0.25);
    const auto saved = plugin.componentState();
    const auto ownStateSize = privateDataSizeField (saved) - privateDataSize (saved) - sizeof (std::uint64_t);
    const std::vector<char> ownState (saved.begin(), saved.begin() + (long) ownStateSize);

    const struct
    {
        const char* what;
        juce::MemoryBlock privateData;
        bool read;
    } cases[] = {
        { "a bypass among values of every kind", privateData::bypassedAmongValuesOfEveryKind(), true },
        // Each of these took the host down or held it for hours.
        { "trees nested 50,000 deep", privateData::nestedTrees (50000), false },
        { "arrays nested 200,000 deep", privateData::nestedArrays (200000), false },
        { "2^31 - 1 properties claimed", privateData::claimingProperties (0x7fffffff), false },
    };

    hostile::HangWatch watch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        plugin.setControllerValue (size, 0.75);
        plugin.setControllerValue (bypass, c.read ? 0.0 : 1.0);
        watch.run (c.what, [&] { plugin.restoreState (withPrivateData (ownState, c.privateData)); });
        plugin.turnMessageLoopFor (50);
        EXPECT_NEAR (savedSize(), 0.25, 1.0e-4);
        // Read, the private data switches the bypass on; refused, it leaves the bypass as it was.
        EXPECT_EQ (plugin.controllerValue (bypass), 1.0);
    }

    // Edits of real private data: each is read or refused, and our own state loads.
    const auto real = privateData::bypassedAmongValuesOfEveryKind();
    const std::string realText (static_cast<const char*> (real.getData()), real.getSize());
    juce::Random random (hostile::fuzzSeed());
    int bypassed = 0;
    constexpr int edits = 300;
    for (int i = 0; i < edits; ++i)
    {
        const auto edited = hostile::mutated (realText, random);
        const auto what = "edit #" + std::to_string (i) + " (seed " + std::to_string (hostile::fuzzSeed()) + ")";
        plugin.setControllerValue (size, 0.75);
        plugin.setControllerValue (bypass, 0.0);
        watch.run (what, [&] { plugin.restoreState (withPrivateData (ownState, juce::MemoryBlock (edited.data(), edited.size()))); });
        ASSERT_NEAR (savedSize(), 0.25, 1.0e-4) << what;
        bypassed += plugin.controllerValue (bypass) > 0.5 ? 1 : 0;
    }
    std::printf ("edits of real private data: %d, %d read as bypassed\n", edits, bypassed);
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
