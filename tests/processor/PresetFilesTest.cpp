// Preset file names and the safe write: no name leaves the folder, no failed write destroys a file.
#include "PresetFiles.h"
#include "PresetTestHome.h"
#include "ScopedFileSizeLimit.h"

#include <gtest/gtest.h>


namespace
{
// A preset name and the file stem it must become; an empty stem means no file at all.
struct StemCase
{
    const char* name;
    const char* stem;
};

// Path separators, reserved punctuation and control characters are dropped, as are leading dots
// and tildes. So "../x" and "~/x" both end as "x", while a trailing tilde and non-ASCII letters
// stay.
const StemCase stemCases[] = {
    { "Bright Cloud", "Bright Cloud" },
    { "a/b", "ab" },
    { "what? \"yes\": <a|b>*^#@,;\\", "what yes ab" },
    { "~x", "x" },
    { "~/x", "x" },
    { "../x", "x" },
    { ".hidden", "hidden" },
    { ".~.~x.y", "x.y" },
    { "x~", "x~" },
    { "tab\there\nnew\rline\x01\x7f", "tabherenewline" },
    { u8"caf\u00e9 \u00fcber", u8"caf\u00e9 \u00fcber" },
    { "/:?", "" },
    { "..", "" },
    { "~", "" },
    { "\n\t", "" },
    { "", "" },
};

// Joins times copies of piece, e.g. ("ab", 3) gives "ababab".
juce::String repeated (const juce::String& piece, int times)
{
    juce::String text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class PresetFiles : public ::testing::Test
{
protected:
    // Temporary home for the test; folder is a Presets subfolder inside it.
    PresetTestHome testHome;
    juce::File folder = testHome.home.getChildFile ("Presets");

    // Every test needs the folder to exist before it names or writes files in it.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }

    juce::Array<juce::File> filesInFolder() const { return folder.findChildFiles (juce::File::findFiles, false); }
};
} // namespace

TEST_F (PresetFiles, NamesLoseWhatFileNamesMayNotHoldAndStayInTheFolder)
{
    for (const auto& c : stemCases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        SCOPED_TRACE (name);
        EXPECT_EQ (presetFileStem (name), juce::String::fromUTF8 (c.stem));

        const auto file = presetFileIn (folder, name);
        // An empty stem gives a default File instead of a path in the folder.
        if (*c.stem == 0)
            EXPECT_EQ (file, juce::File());
        else
            EXPECT_EQ (file, folder.getChildFile (juce::String::fromUTF8 (c.stem) + ".json"));
    }
}

TEST_F (PresetFiles, LongNamesStopAtTwoHundredBytesWithoutSplittingACharacter)
{
    // 300 characters of one to four bytes each; the legal-name rule already stops at 128 characters.
    const struct
    {
        const char* piece;
        size_t stemBytes;
    } cases[] = { { "a", 128 }, { u8"\u00e9", 200 }, { u8"\u20ac", 198 }, { u8"\U0001D11E", 200 } };

    // ASCII stops at 128 characters. Two-byte é fits 100 characters in 200 bytes. Three-byte €
    // stops at 66 characters (198 bytes), since a 67th would pass 200. The four-byte character
    // fits 50 in 200 bytes.
    for (const auto& c : cases)
    {
        const auto piece = juce::String::fromUTF8 (c.piece);
        const auto name = repeated (piece, 300);
        const auto stem = presetFileStem (name);
        SCOPED_TRACE (c.piece);

        EXPECT_EQ (stem.getNumBytesAsUTF8(), c.stemBytes);
        // The stem must be a prefix of the name, so each cut falls on a character boundary.
        EXPECT_TRUE (name.startsWith (stem));

        const auto file = presetFileIn (folder, name);
        ASSERT_TRUE (replaceFileContent (file, "{}"));
        EXPECT_TRUE (file.existsAsFile());
    }
}

TEST_F (PresetFiles, ReplaceWritesTheExactTextOverAnyOldContent)
{
    const auto file = folder.getChildFile ("x.json");
    ASSERT_TRUE (file.replaceWithText ("old content that is longer than the new"));

    const juce::String text = juce::String::fromUTF8 (u8"{\r\n  \"name\": \"\u00e9\"\r\n}");
    ASSERT_TRUE (replaceFileContent (file, text));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), text);
    EXPECT_EQ (bytes.getSize(), text.getNumBytesAsUTF8());
    // Only x.json remains, so a successful replace leaves no temporary file behind.
    EXPECT_EQ (filesInFolder().size(), 1);
}

TEST_F (PresetFiles, AFolderThatCannotBeMadeWritesNothing)
{
    // A plain file sits where a folder must be made, so creating the parent of x.json fails.
    const auto blocker = testHome.home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    EXPECT_FALSE (replaceFileContent (blocker.getChildFile ("x.json"), "{}"));
    EXPECT_TRUE (blocker.existsAsFile());
}

TEST_F (PresetFiles, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind)
{
    const auto file = folder.getChildFile ("x.json");
    const juce::String old = "{ \"name\": \"old\" }";
    ASSERT_TRUE (file.replaceWithText (old));

    // The longer text fails part-way under the limit.
    const bool written = [&]
    {
        // Caps file size at 8 bytes while in scope, so the 900 bytes of new text cannot be written
        // in full.
        const ScopedFileSizeLimit fullDisk (8);
        EXPECT_TRUE (fullDisk.isActive());
        return replaceFileContent (file, repeated ("new text ", 100));
    }();

    EXPECT_FALSE (written);
    // The old content must survive unchanged, and no second file may remain in the folder.
    EXPECT_EQ (file.loadFileAsString(), old);
    EXPECT_EQ (filesInFolder().size(), 1);
}
