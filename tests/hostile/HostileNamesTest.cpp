// Preset names that are not valid text, from everywhere a name enters: typed or pasted into the Save
// dialog, a user file's name, a preset file's "name" and a saved state. Each becomes valid UTF-8 where
// it enters: nothing reads past the end of a string, a saved preset is listed, and a bad name never
// costs a preset or a state its values. A preset file's "name" that is not text, or is blank, gives
// way to the file's name.

#include "HostileInputs.h"
#include "PresetTestHome.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
struct NameCase
{
    const char* what;
    const char* bytes;
    const char* expected; // as UTF-8; null where the file's name stands
};

// Byte strings as juce::String::fromUTF8 keeps them, and as a file name on Linux may hold them.
const NameCase malformedNames[] = {
    { "a lead byte at the end, as pasted from an X11 STRING selection", "Caf\xe9", u8"Caf\uFFFD" },
    { "lead bytes between letters", "\xe9t\xe9 mix", u8"\uFFFDt\uFFFD mix" },
    { "a continuation byte without a lead", "a\x80z", u8"a\uFFFDz" },
    { "an overlong zero, where JUCE stops counting a name's bytes", "b\xc0\x80 and a tail longer than a string's spare room",
      u8"b\uFFFD and a tail longer than a string's spare room" },
    { "a four-byte sequence cut short", "x\xf0\x9f", u8"x\uFFFD" },
    { "an unpaired surrogate", "\xed\xa0\x80 high", u8"\uFFFD high" },
    { "a surrogate pair written apart", "\xed\xa0\xbd\xed\xb0\xa6 bird", u8"\U0001F426 bird" },
    { "a code point above U+10FFFF", "\xf4\x90\x80\x80 far", u8"\uFFFD far" },
};

/** A string of exactly these bytes, as juce::String::fromUTF8 keeps a pasted selection (less the
    check that only a debug build makes). */
juce::String stringOfBytes (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
}

class HostileNames : public testing::Test
{
protected:
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    juce::File folder = testHome.presetFolder();

    /** The user entry of that name, or null. */
    static const PresetEntry* userEntryNamed (const PresetList& list, const juce::String& name)
    {
        for (const auto& entry : list)
            if (! entry.factory && entry.name == name)
                return &entry;
        return nullptr;
    }

    /** A state saved by source, restored into a fresh processor: its name, and its size value. */
    static std::pair<juce::String, float> throughAState (NimbraProcessor& source)
    {
        juce::MemoryBlock block;
        source.getStateInformation (block);
        ProcessorHarness restored;
        restored.processor->setStateInformation (block.getData(), (int) block.getSize());
        return { restored.processor->presetName.get(), restored.get ("size") };
    }
};
} // namespace

TEST_F (HostileNames, TypedIntoTheSaveDialogTheyAreSavedListedAndRestored)
{
    ProcessorHarness host;
    auto& processor = *host.processor;
    host.set ("size", 300.0f);

    for (const auto& c : malformedNames)
    {
        SCOPED_TRACE (c.what);
        const auto expected = juce::String::fromUTF8 (c.expected);

        ASSERT_TRUE (processor.saveUserPreset (stringOfBytes (c.bytes)));
        EXPECT_EQ (processor.presetName.get(), expected);

        const auto list = processor.presets();
        const auto* saved = userEntryNamed (list, expected);
        ASSERT_NE (saved, nullptr) << "the saved preset is not listed";
        EXPECT_EQ (saved->file, folder.getChildFile (expected + ".json"));

        const auto [restoredName, restoredSize] = throughAState (processor);
        EXPECT_EQ (restoredName, expected);
        EXPECT_FLOAT_EQ (restoredSize, 300.0f);
    }
}

TEST_F (HostileNames, AFileNamedWithBytesThatAreNotTextListsUnderValidText)
{
    ASSERT_TRUE (folder.createDirectory());

    // Removed by the standard library before the test's home goes: JUCE's listing, which deletes
    // the home, writes past its buffer for such names.
    const struct RemovedByTheSystem
    {
        std::filesystem::path path;
        ~RemovedByTheSystem()
        {
            std::error_code error;
            std::filesystem::remove_all (path, error);
        }
    } removed { folder.getFullPathName().toStdString() };

    for (const auto& c : malformedNames)
        std::ofstream (folder.getFullPathName().toStdString() + "/" + c.bytes + ".json") << R"({ "params": { "size": 300 } })";

    ProcessorHarness host;
    auto& processor = *host.processor;
    const auto list = processor.presets();
    ASSERT_EQ (list.size(), 30u + std::size (malformedNames));

    for (const auto& c : malformedNames)
    {
        SCOPED_TRACE (c.what);
        const auto expected = juce::String::fromUTF8 (c.expected);
        const auto* entry = userEntryNamed (list, expected);
        ASSERT_NE (entry, nullptr);

        processor.loadPreset ((int) (entry - &list[0]));
        EXPECT_EQ (processor.presetName.get(), expected);
        EXPECT_FLOAT_EQ (host.get ("size"), 300.0f);

        const auto [restoredName, restoredSize] = throughAState (processor);
        EXPECT_EQ (restoredName, expected);
        EXPECT_FLOAT_EQ (restoredSize, 300.0f);
    }
}

TEST_F (HostileNames, APresetFilesNameIsValidTextOrTheFileNameStands)
{
    // The "name" member as the file writes it; where no name is expected, the file's own name stands.
    const NameCase fileNames[] = {
        { "a lone high surrogate, as JUCE writes one", R"("\ud800")", u8"\uFFFD" },
        { "a lone low surrogate", R"("\udc26 low")", u8"\uFFFD low" },
        { "a high surrogate before a letter", R"("\ud83dx")", u8"\uFFFDx" },
        { "a high surrogate before an escaped letter", R"("\ud83d\u0041")", u8"\uFFFDA" },
        { "two high surrogates", R"("\ud83d\ud83d\udc26")", u8"\uFFFD\U0001F426" },
        { "a pair the wrong way round", R"("\udc26\ud83d")", u8"\uFFFD\uFFFD" },
        { "a pair", R"("\ud83d\udc26")", u8"\U0001F426" },
        { "text in white space, kept as written", R"(" Pad ")", " Pad " },
        { "an object, which JUCE writes as its address", R"({ "text": "Pad" })", nullptr },
        { "an array", R"([ "Pad" ])", nullptr },
        { "null", "null", nullptr },
        { "a number", "42", nullptr },
        { "true", "true", nullptr },
        { "empty text", R"("")", nullptr },
        { "only white space", R"(" \t\r\n ")", nullptr },
    };

    ASSERT_TRUE (folder.createDirectory());
    const auto fileOf = [this, &fileNames] (const NameCase& c) { return folder.getChildFile ("p" + juce::String ((int) (&c - fileNames)) + ".json"); };
    for (const auto& c : fileNames)
    {
        const auto text = std::string (R"({ "name": )") + c.bytes + R"(, "params": { "size": 300 } })";
        ASSERT_TRUE (fileOf (c).replaceWithText (text));
    }

    ProcessorHarness host;
    const auto list = host.processor->presets();
    for (const auto& c : fileNames)
    {
        SCOPED_TRACE (c.what);
        const auto file = fileOf (c);
        const auto entry = std::find_if (list.begin(), list.end(), [&file] (const PresetEntry& e) { return e.file == file; });
        ASSERT_NE (entry, list.end());

        const auto expected = c.expected != nullptr ? juce::String::fromUTF8 (c.expected) : file.getFileNameWithoutExtension();
        EXPECT_EQ (entry->name, expected);
        host.processor->loadPreset ((int) (entry - list.begin()));
        EXPECT_EQ (host.processor->presetName.get(), expected);
        EXPECT_FLOAT_EQ (host.get ("size"), 300.0f);
    }
}

TEST_F (HostileNames, AStateNamingSurrogatesOrCodePointsBeyondUnicodeKeepsItsValues)
{
    const NameCase storedNames[] = {
        { "a lone surrogate, saved from a Windows file name", "&#55296;", u8"\uFFFD" },
        { "an emoji as two references, as earlier builds saved it", "&#55357;&#56358; bird", u8"\U0001F426 bird" },
        { "the same in hexadecimal", "&#xD83D;&#xdc26;", u8"\U0001F426" },
        { "a pair the wrong way round", "&#56358;&#55357;", u8"\uFFFD\uFFFD" },
        { "a high surrogate before text", "&#55357;x", u8"\uFFFDx" },
        { "a high surrogate before a named reference", "&#55357;&amp;", u8"\uFFFD&" },
        { "a high surrogate at the end", "a&#55357;", u8"a\uFFFD" },
        { "just above U+10FFFF", "&#1114112;", u8"\uFFFD" },
        { "the largest that JUCE's strings hold", "&#2097151;", u8"\uFFFD" },
        { "the largest code point", "&#x10FFFF;", u8"\U0010FFFF" },
    };

    ProcessorHarness source;
    source.set ("size", 300.0f);
    source.processor->presetName.set ("Placeholder");
    juce::MemoryBlock real;
    source.processor->getStateInformation (real);
    const std::string realText (static_cast<const char*> (real.getData()) + 8, real.getSize() - 9);

    for (const auto& c : storedNames)
    {
        SCOPED_TRACE (c.what);
        auto text = realText;
        text.replace (text.find ("Placeholder"), 11, c.bytes);
        const auto block = hostile::stateBlock (text);

        ProcessorHarness host;
        host.processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (host.get ("size"), 300.0f);
        EXPECT_EQ (host.processor->presetName.get(), juce::String::fromUTF8 (c.expected));

        const auto [restoredName, restoredSize] = throughAState (*host.processor);
        EXPECT_EQ (restoredName, juce::String::fromUTF8 (c.expected));
        EXPECT_FLOAT_EQ (restoredSize, 300.0f);
    }
}
