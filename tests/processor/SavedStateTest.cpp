/*
 * Tests that the processor's saved state survives a round trip, and that restoring either refuses
 * a block whole or repairs what it holds. A fixture owns a fresh NimbraProcessor, records through
 * HostEar each parameter change the host would hear, and counts calls to onPresetChanged. A
 * reference state is built by savedXml from a second processor, edited as XML, wrapped back into a
 * block by toBlock and passed to restore. Tests that restore on another thread then call
 * deliverPendingMessages, showing that the refresh arrives later on the message thread and only
 * while the processor still exists.
 */
#include "HostileInputs.h"
#include "MessagePump.h"
#include "NimbraProcessor.h"
#include "ParamSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** What the host hears: every parameter change with its normalised value. */
struct HostEar final : juce::AudioProcessorListener
{
    // Records every change in arrival order, duplicates included, so heard can search the whole
    // history; tests clear changes just before the restore they check.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        changes.push_back ({ index, newValue });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Compares floats exactly, so the expected value must be the very normalised value the
    // processor sent, such as the parameter's getDefaultValue.
    bool heard (int index, float value) const
    {
        for (const auto& change : changes)
            if (change.first == index && change.second == value)
                return true;
        return false;
    }

    // True on an empty history; a single NaN or infinity anywhere in it makes the result false.
    bool heardOnlyNumbers() const
    {
        for (const auto& change : changes)
            if (! std::isfinite (change.second))
                return false;
        return true;
    }

    std::vector<std::pair<int, float>> changes;
};

class SavedState : public testing::Test
{
protected:
    SavedState()
    {
        // Counts refreshes so a test can check that a restore fired exactly one, or that a refused
        // block fired none.
        processor->onPresetChanged = [this] { ++refreshes; };
        processor->addListener (&ear);
    }

    ~SavedState() override
    {
        // A test may already have reset processor, so the listener is removed only while the
        // processor exists.
        if (processor != nullptr)
            processor->removeListener (&ear);
    }

    // Takes the value in the parameter's own units and converts it to 0..1 before setting it,
    // which also notifies listeners such as HostEar.
    static void set (NimbraProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Reads the raw atomic value, which is in plain units rather than normalised.
    float get (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    // Looks the default up in the specification table at the index paramIndex gives for the id.
    static float defaultOf (const char* id) { return paramSpecs()[(size_t) paramIndex (id)].defaultValue; }

    /** A state block from another processor with a few values away from their defaults. */
    static std::unique_ptr<juce::XmlElement> savedXml()
    {
        // A separate processor, so nothing set here touches the fixture's one.
        NimbraProcessor source;
        set (source, "size", 300.0f);
        set (source, "density", 40.0f);
        set (source, "freeze", 1.0f);
        set (source, "voices", 100.0f);
        set (source, "quant", 4.0f);
        set (source, "rev_mix", 0.5f);
        source.presetName.set ("Glass Halo");
        source.currentProgram = 7;

        juce::MemoryBlock block;
        source.getStateInformation (block);
        // Saving must not leave the preset name as a property on the parameter tree; it appears
        // only as an attribute of the saved XML.
        EXPECT_FALSE (source.apvts.state.hasProperty ("presetName"));
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    static juce::MemoryBlock toBlock (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** The XML text inside a state block. */
    static std::string textOf (const juce::MemoryBlock& block)
    {
        // Skips the 8-byte header of magic and length, and drops the trailing zero byte, hence
        // size minus 9.
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    // Held through unique_ptr so that a test can destroy it before the fixture does.
    std::unique_ptr<NimbraProcessor> processor = std::make_unique<NimbraProcessor>();
    HostEar ear;
    int refreshes = 0;
};

TEST_F (SavedState, RoundTripGivesBackValuesNameAndProgram)
{
    const auto xml = savedXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Nimbra");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Glass Halo");
    EXPECT_EQ (xml->getIntAttribute ("program"), 7);
    // The saved document holds 48 child elements, the same count later expected once junk has been
    // stripped.
    EXPECT_EQ (xml->getNumChildElements(), 48);

    restore (toBlock (*xml));

    EXPECT_FLOAT_EQ (get ("size"), 300.0f);
    EXPECT_FLOAT_EQ (get ("density"), 40.0f);
    EXPECT_FLOAT_EQ (get ("freeze"), 1.0f);
    EXPECT_FLOAT_EQ (get ("voices"), 100.0f);
    EXPECT_FLOAT_EQ (get ("quant"), 4.0f);
    EXPECT_FLOAT_EQ (get ("rev_mix"), 0.5f);
    // A parameter that was never changed comes back at its default.
    EXPECT_FLOAT_EQ (get ("mix"), defaultOf ("mix"));
    EXPECT_EQ (processor->presetName.get(), "Glass Halo");
    EXPECT_EQ (processor->currentProgram.load(), 7);
    // Name and program return into the processor's own members, not as properties on the tree.
    EXPECT_FALSE (processor->apvts.state.hasProperty ("presetName"));
    EXPECT_FALSE (processor->apvts.state.hasProperty ("program"));
    // One restore fires exactly one refresh.
    EXPECT_EQ (refreshes, 1);

    // Saved again, the restored processor writes the same document.
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    // With false, attribute order must match as well, so re-saving reproduces the document
    // exactly.
    EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->isEquivalentTo (xml.get(), false));
}

TEST_F (SavedState, AParameterTheBlockLeavesOutReturnsToItsDefault)
{
    auto xml = savedXml();
    // The size element is removed and size is then moved to 500, showing that restore resets a
    // missing parameter instead of keeping the current value.
    xml->removeChildElement (xml->getChildByAttribute ("id", "size"), true);
    set (*processor, "size", 500.0f);
    ear.changes.clear();

    restore (toBlock (*xml));

    EXPECT_FLOAT_EQ (get ("size"), defaultOf ("size"));
    // The host is told of the reset through the normalised default.
    EXPECT_TRUE (ear.heard (paramIndex ("size"), processor->apvts.getParameter ("size")->getDefaultValue()));
    EXPECT_FLOAT_EQ (get ("density"), 40.0f);
    EXPECT_FLOAT_EQ (get ("freeze"), 1.0f);
    EXPECT_EQ (refreshes, 1);
}

TEST_F (SavedState, ANonNumberNeverReachesAParameter)
{
    // nullptr stands for a missing value attribute, and 1e999 overflows a float; each case must
    // leave density at its default.
    for (const char* stored : std::initializer_list<const char*> { "nan", "inf", "-inf", "1e999", "-1e300", nullptr })
    {
        SCOPED_TRACE (stored == nullptr ? "no value" : stored);
        auto xml = savedXml();
        auto* density = xml->getChildByAttribute ("id", "density");
        if (stored == nullptr)
            density->removeAttribute ("value");
        else
            density->setAttribute ("value", stored);

        // Moved off its default before each restore so that the reset can be seen.
        set (*processor, "density", 70.0f);
        ear.changes.clear();
        restore (toBlock (*xml));

        EXPECT_FLOAT_EQ (get ("density"), defaultOf ("density"));
        EXPECT_TRUE (ear.heard (paramIndex ("density"), processor->apvts.getParameter ("density")->getDefaultValue()));
        EXPECT_TRUE (ear.heardOnlyNumbers());
        // Other parameters from the same block still load.
        EXPECT_FLOAT_EQ (get ("size"), 300.0f);
    }
}

TEST_F (SavedState, BlocksThatFailTheirChecksChangeNothing)
{
    const auto good = toBlock (*savedXml());
    // Overwrites the 4-byte length field after the magic with the given value and keeps the rest
    // of the good block.
    const auto withLength = [&good] (int length)
    {
        auto block = good;
        block.copyFrom (&length, 4, 4);
        return block;
    };
    auto wrongMagic = good;
    // Flipping one bit of the first byte spoils the magic.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;

    std::vector<hostile::NamedInput> cases {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "four bytes", juce::MemoryBlock (good.getData(), 4) },
        { "one byte", juce::MemoryBlock (good.getData(), 1) },
        { "wrong magic", wrongMagic },
        { "length zero", withLength (0) },
        { "negative length", withLength (-5) },
        { "not XML", hostile::stateBlock ("not < xml") },
        { "well-formed but another root", hostile::stateBlock ("<Other/>") },
        { "another root", toBlock (juce::XmlElement ("Other")) },
    };
    // What is not our flat format is refused whole, before any general parser could see it.
    for (auto& foreign : hostile::foreignStates (textOf (good)))
        cases.push_back (std::move (foreign));

    // Known values are set before any case runs, so each refused block can be shown to leave them
    // untouched; because changes is cleared once here, no case may notify the host at all.
    set (*processor, "size", 777.0f);
    processor->presetName.set ("Mine");
    processor->currentProgram = 3;
    ear.changes.clear();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());
        EXPECT_FLOAT_EQ (get ("size"), 777.0f);
        EXPECT_EQ (processor->presetName.get(), "Mine");
        EXPECT_EQ (processor->currentProgram.load(), 3);
        EXPECT_TRUE (ear.changes.empty());
        // refreshes must stay zero across every case, since a refused block must never call
        // onPresetChanged.
        EXPECT_EQ (refreshes, 0);
    }
}

TEST_F (SavedState, AStateOfOursGivesEachParameterOneLegalValueAndKeepsNothingElse)
{
    auto xml = savedXml();
    // Appends the PARAM after the existing ones, so it becomes a later duplicate of an id that is
    // already present.
    const auto addParam = [&xml] (const char* id, const char* value)
    {
        auto* child = xml->createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    };
    // Later copies of a parameter, junk that the live tree would otherwise keep and save again.
    addParam ("size", "nan");
    addParam ("density", "80");
    addParam ("no_such_parameter", "1");
    xml->createNewChildElement ("Junk")->setAttribute ("a", "1");
    xml->setAttribute ("extra", "x");

    // Out-of-range numbers clamp to the range ends, 3.6 lands on 4 for quant, a leading plus sign
    // is read, and exponents too long to read or plain words fall back to the default.
    const struct
    {
        const char* id;
        const char* stored;
        float expected;
    } values[] = {
        { "mix", "1e30", paramSpecs()[(size_t) paramIndex ("mix")].max },
        { "low_cut", "-1e30", paramSpecs()[(size_t) paramIndex ("low_cut")].min },
        { "quant", "3.6", 4.0f },
        { "spray", "5e4294967297", defaultOf ("spray") },
        { "pan", "-1e9999999999", defaultOf ("pan") },
        { "pitch", "+7", 7.0f },
        { "shape", "words", defaultOf ("shape") },
    };
    // Edits the first PARAM with each id; the duplicates appended above come later and are left as
    // they are.
    for (const auto& v : values)
        xml->getChildByAttribute ("id", v.id)->setAttribute ("value", v.stored);

    restore (toBlock (*xml));

    // The first copy of an id wins, so the later nan and 80 are ignored.
    EXPECT_FLOAT_EQ (get ("size"), 300.0f);
    EXPECT_FLOAT_EQ (get ("density"), 40.0f);
    for (const auto& v : values)
        EXPECT_FLOAT_EQ (get (v.id), v.expected) << v.id << " = " << v.stored;
    EXPECT_TRUE (ear.heardOnlyNumbers());

    // The live tree keeps one child per parameter and no properties: the Junk element, the unknown
    // id and the root attribute are all dropped.
    EXPECT_EQ (processor->apvts.state.getNumChildren(), 48);
    EXPECT_EQ (processor->apvts.state.getNumProperties(), 0);

    juce::MemoryBlock again;
    processor->getStateInformation (again);
    const auto saved = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    // Re-saving therefore writes none of them back.
    EXPECT_EQ (saved->getNumChildElements(), 48);
    EXPECT_EQ (saved->getChildByName ("Junk"), nullptr);
    EXPECT_FALSE (saved->hasAttribute ("extra"));
}

TEST_F (SavedState, PresetNamesKeepEveryCharacterThroughSaveAndRestore)
{
    // Mixes multi-byte UTF-8, XML special characters, whitespace, a control byte and a four-byte
    // character, all of which must come back unchanged.
    const juce::String name (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \"q\" <t> & 'a'\n\ttab \x01 \xf0\x9f\x8e\xb9"));
    NimbraProcessor source;
    source.presetName.set (name);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    restore (block);
    EXPECT_EQ (processor->presetName.get(), name);
}

TEST_F (SavedState, AStateWithAnOverlongPresetNameStillRestores)
{
    // A shared preset file of 256 KB can name itself with 300,000 control characters, each written
    // as a five-byte reference: the state saved after loading it must still restore.
    NimbraProcessor source;
    set (source, "size", 300.0f);
    source.presetName.set (juce::String::repeatedString ("\x1f", 300000));
    juce::MemoryBlock block;
    source.getStateInformation (block);

    restore (block);
    EXPECT_FLOAT_EQ (get ("size"), 300.0f);
    EXPECT_TRUE (processor->presetName.get().isNotEmpty());
    // The restored name may be shortened, but only from its end: it must be a non-empty prefix of
    // the original.
    EXPECT_TRUE (source.presetName.get().startsWith (processor->presetName.get()));
}

TEST_F (SavedState, StoredProgramIsKeptButAlwaysSafeToCountWith)
{
    // Fractions truncate (3.7 gives 3), anything below -1 becomes -1, huge values cap at 1 << 20,
    // and missing or unreadable text gives 0.
    const struct
    {
        const char* stored;
        int program;
    } cases[] = {
        { "99", 99 }, { nullptr, 0 }, { "3.7", 3 }, { "-1", -1 }, { "-5", -1 },
        { "99999999999999999999", 1 << 20 }, { "-99999999999999999999", -1 }, { "abc", 0 }, { "nan", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "none" : c.stored);
        auto xml = savedXml();
        if (c.stored == nullptr)
        {
            xml->removeAttribute ("program");
            xml->removeAttribute ("presetName");
        }
        else
        {
            xml->setAttribute ("program", c.stored);
        }

        restore (toBlock (*xml));
        const auto presets = processor->presets();
        const bool listed = c.program >= 0 && c.program < (int) presets.size();
        // currentProgram keeps the stored value after clamping, even when no preset has that
        // index.
        EXPECT_EQ (processor->currentProgram, c.program);
        // The name the state gives is not the preset at any of these indices: the host is shown none.
        EXPECT_EQ (processor->getCurrentProgram(), NimbraProcessor::noHostProgram);
        // Removing the name as well leaves Init as the name.
        EXPECT_EQ (processor->presetName.get(), c.stored == nullptr ? "Init" : "Glass Halo");
        // getProgramName returns the listed preset's name when the index is in range and Init when
        // it is not, so the clamped index can be passed in without a bounds check.
        EXPECT_EQ (processor->getProgramName (c.program),
                   listed ? presets[(size_t) c.program].name : juce::String ("Init"));
    }
}

TEST_F (SavedState, RestoreOnAnotherThreadRefreshesLaterOnTheMessageThread)
{
    const auto block = toBlock (*savedXml());
    bool ranOnMessageThread = false;
    processor->onPresetChanged = [&]
    {
        ++refreshes;
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    // restore runs off the message thread, so the refresh has to be posted rather than called
    // directly.
    std::thread host ([&] { restore (block); });
    host.join();
    EXPECT_FLOAT_EQ (get ("size"), 300.0f);
    // The values apply at once, but the refresh waits.
    EXPECT_EQ (refreshes, 0);

    // The callback runs only once pending messages are delivered.
    deliverPendingMessages();
    EXPECT_EQ (refreshes, 1);
    EXPECT_TRUE (ranOnMessageThread);

    // The message runs whatever callback is set when it arrives: none, or a newer editor's.
    std::thread ([&] { restore (block); }).join();
    // The callback is cleared after the post but before delivery, so the message finds no callback
    // and does nothing.
    processor->onPresetChanged = nullptr;
    deliverPendingMessages();
    EXPECT_EQ (refreshes, 1);

    int newerEditor = 0;
    std::thread ([&] { restore (block); }).join();
    processor->onPresetChanged = [&] { ++newerEditor; };
    deliverPendingMessages();
    EXPECT_EQ (newerEditor, 1);
}

TEST_F (SavedState, NoRefreshArrivesAfterTheProcessorIsGone)
{
    const auto block = toBlock (*savedXml());
    std::thread ([&] { restore (block); }).join();

    processor->removeListener (&ear);
    // The processor is destroyed while a refresh is still pending; delivering afterwards must not
    // reach the callback, so refreshes stays zero.
    processor.reset();
    deliverPendingMessages();
    EXPECT_EQ (refreshes, 0);
}
} // namespace
