// The preset list as read from the embedded data and the user folder, and stepping through it.
#include "BoundedJson.h"
#include "HostileInputs.h"
#include "PresetLibrary.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>

TEST (PresetLibrary, FactoryPresetsComeInSymbolOrderWithTheirCategories)
{
    // The embedded data holds 30 presets; the name checks pin the first entry, index 4 and the
    // last.
    const auto entries = readFactoryPresets();
    ASSERT_EQ (entries.size(), 30u);

    EXPECT_EQ (entries.front().name, "First Nimbra");
    EXPECT_EQ (entries[4].name, "Choir Rising");
    EXPECT_EQ (entries.back().name, "Gated Choir");

    juce::StringArray categories;
    for (const auto& entry : entries)
    {
        EXPECT_TRUE (entry.factory);
        // Factory entries carry an empty juce::File, since they have no file on disk.
        EXPECT_EQ (entry.file, juce::File());
        EXPECT_TRUE (entry.data["params"].getDynamicObject() != nullptr) << entry.name;
        // addIfNotAlreadyThere keeps the order of first appearance, so the joined string also
        // checks that presets of one category come together in this order.
        categories.addIfNotAlreadyThere (entry.category);
    }

    EXPECT_EQ (categories.joinIntoString ("|"), "Clouds|Shimmer|Stretch|Rhythm|Pitch|Texture|Glitch|MIDI");
}

TEST (PresetLibrary, UserFilesListInPathOrderIgnoringCaseAndSkipWhatDoesNotParse)
{
    PresetTestHome testHome;
    const auto folder = testHome.home.getChildFile ("Presets");
    // A folder that does not exist yet lists nothing instead of failing.
    EXPECT_TRUE (readUserPresets (folder).empty());

    const struct
    {
        const char* file;
        const char* text;
    } files[] = {
        { "b.json", R"({ "name": "Bee", "category": "Clouds", "params": { "size": 300 } })" },
        { "A.json", R"({ "name": "Ay", "params": {} })" },
        { "nameless.json", R"({ "params": { "mix": 0.1 } })" },
        { "list.json", "[ 1, 2, 3 ]" },
        { "broken.json", "{ \"name\": " },
        { "text.json", "\"just a string\"" },
        { "number.json", "42" },
        { "empty.json", "" },
        { "notes.txt", R"({ "name": "Not a preset" })" },
        { "sub/deep.json", R"({ "name": "Too deep" })" },
    };
    for (const auto& f : files)
    {
        const auto file = folder.getChildFile (f.file);
        // Creates sub for sub/deep.json; for every other file this is the preset folder itself.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (f.text));
    }

    const auto entries = readUserPresets (folder);
    juce::StringArray names;
    for (const auto& entry : entries)
    {
        names.add (entry.name);
        // Every user entry is listed under User, including b.json, whose own category is Clouds.
        EXPECT_EQ (entry.category, "User");
        EXPECT_FALSE (entry.factory);
        EXPECT_EQ (entry.file.getParentDirectory(), folder);
    }

    // The order goes by path with case ignored, so A.json comes before b.json. A file without a
    // name takes its file name without the extension, as list and nameless do. Broken, string,
    // number and empty files are dropped, and so are notes.txt and the file in sub.
    EXPECT_EQ (names.joinIntoString ("|"), "Ay|Bee|list|nameless");
    // Index 2 is list.json: it is kept even though its top level is an array, not an object.
    EXPECT_TRUE (entries[2].data.isArray());
}

TEST (PresetLibrary, StepsWrapAroundAndNeverLeaveTheList)
{
    const struct
    {
        int current, step, count, expected;
    } cases[] = {
        { 5, 1, 31, 6 },          { 5, -1, 31, 4 },         { 30, 1, 31, 0 },     { 0, -1, 31, 30 },
        { 0, 1, 1, 0 },           { 0, -1, 1, 0 },          { 99, 1, 31, 0 },     { 99, -1, 31, 30 },
        { -1, 1, 31, 0 },         { -1, -1, 31, 30 },       { INT_MAX, 1, 31, 0 }, { INT_MIN, -1, 31, 30 },
        { 30, INT_MAX, 31, 30 + INT_MAX % 31 - 31 },        { 0, INT_MIN, 31, 31 + INT_MIN % 31 },
        { 0, 1, 0, -1 },          { 3, -1, 0, -1 },
    };

    // neighbourPresetIndex wraps current + step into 0..count-1, and returns -1 when count is 0. A
    // current outside the list restarts at 0 going forward and at count - 1 going back. The
    // extreme rows expect the true modular result. INT_MAX % 31 is 1, so stepping INT_MAX from 30
    // gives 0. INT_MIN % 31 is -2, so stepping INT_MIN from 0 gives 29. Adding current and step in
    // int could not produce either value.
    for (const auto& c : cases)
        EXPECT_EQ (neighbourPresetIndex (c.current, c.step, c.count), c.expected)
            << c.current << " " << c.step << " " << c.count;
}

TEST (PresetLibrary, UserFilesThatCouldStopLoadingAreSkippedSilently)
{
    PresetTestHome testHome;
    const auto folder = testHome.home.getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory());
    // replaceWithData writes the exact bytes, so invalid UTF-8 and other raw text reach the disk
    // unchanged.
    const auto write = [&folder] (const char* name, const std::string& text)
    {
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (text.data(), text.size()));
    };

    write ("good.json", R"({ "name": "Good", "params": { "size": 300 } })");
    // Each file from here on except good.json, its link and big numbers.json must be dropped
    // without stopping the scan. The bad ones are deep nesting, many keys, a 41-digit number,
    // invalid UTF-8, trailing text, a FIFO, a link to /dev/zero, a directory named .json and an
    // oversized file.
    write ("deep.json", hostile::nestedJson (48000));
    write ("many keys.json", hostile::presetWithKeys (300000));
    // Even 2000 keys, in a far smaller file, keep this file out of the list.
    write ("many keys within the size.json", hostile::presetWithKeys (2000));
    write ("long number.json", R"({ "name": "Long", "params": { "size": 1)" + std::string (40, '0') + " } }");
    write ("bad utf8.json", "{ \"name\": \"\xf6\" }");
    write ("trailing.json", R"({ "name": "Trailing" } x)");
    // A FIFO with no writer would block a plain read until a writer opens it.
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.json").getFullPathName().toRawUTF8(), 0600), 0);
    // Reading /dev/zero never reaches an end of file.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.json"), true));
    // A link to good.json lists as a second entry named Good.
    ASSERT_TRUE (folder.getChildFile ("good.json").createSymbolicLink (folder.getChildFile ("link to good.json"), true));
    ASSERT_TRUE (folder.getChildFile ("folder.json").createDirectory());
    write ("huge.json", R"({ "name": "Huge" })");
    // The file is grown to 100 << 20 = 104857600 bytes; on most file systems the zeros take no
    // disk space.
    std::filesystem::resize_file (folder.getChildFile ("huge.json").getFullPathName().toStdString(), 100u << 20); // sparse

    // Numbers of 19 digits and more, which overflow a 64-bit integer, read as doubles.
    write ("big numbers.json", R"({ "name": "Big", "params": { "size": 12345678901234567890123, "density": -9223372036854775809 } })");

    juce::StringArray names;
    for (const auto& entry : readUserPresets (folder))
        names.add (entry.name);
    // Big, Good, then the link's Good, in path order: "big numbers.json", "good.json", "link to
    // good.json".
    EXPECT_EQ (names.joinIntoString ("|"), "Big|Good|Good");
}

TEST (BoundedJson, ReadsWhatJuceWritesAndRefusesWhatNoPresetNeeds)
{
    juce::DynamicObject::Ptr params (new juce::DynamicObject());
    params->setProperty ("size", 180.0);
    params->setProperty ("scan", -0.05);
    juce::DynamicObject::Ptr preset (new juce::DynamicObject());
    // The name mixes two-byte UTF-8, a quote, a backslash, a bell, a tab, a newline and a
    // four-byte character, so every kind of escape must round trip.
    preset->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \"\\\a\t\n \xf0\x9f\x8e\xb9")));
    preset->setProperty ("category", "User");
    preset->setProperty ("params", params.get());
    // 1 << 40 = 1099511627776 needs a 64-bit integer.
    preset->setProperty ("list", juce::Array<juce::var> { 1, true, juce::var(), "x", (juce::int64) 1 << 40 });
    const auto written = juce::JSON::toString (preset.get());

    const auto read = parseBoundedJson (written.toStdString());
    ASSERT_TRUE (read.isObject());
    // Writing back what was read must give the original text exactly, so types, key order and
    // escapes all survive.
    EXPECT_EQ (juce::JSON::toString (read), written);

    // Refused inputs include a top level that is not an object, trailing text, a trailing comma,
    // an empty key, single quotes, a malformed number, an overflowing exponent, an escaped NUL,
    // invalid UTF-8, a 33-digit number, and the nesting and key limits.
    const std::string refused[] {
        "",
        "42",
        "\"text\"",
        "{} x",
        "{ \"a\": 1, }",
        "{ \"\": 1 }",
        "{ 'a': 1 }",
        "{ \"a\": 01x }",
        "{ \"a\": 1e999 }",
        "{ \"a\": \"\\u0000\" }",
        "{ \"a\": \"\xc0\xaf\" }",
        "{ \"a\": 1" + std::string (32, '0') + " }",
        hostile::nestedJson (JsonBounds::deepestNesting + 1),
        hostile::presetWithKeys (JsonBounds::mostKeys),
    };
    for (const auto& text : refused)
        EXPECT_TRUE (parseBoundedJson (text).isVoid()) << text.substr (0, 60);

    // An escaped surrogate without its pair, as juce::JSON writes one, is no reason to lose a file.
    EXPECT_EQ (parseBoundedJson (R"({ "a": "x\ud800y" })")["a"].toString(), juce::String::fromUTF8 (u8"x\uFFFDy"));

    // Nesting of exactly deepestNesting parses while one more level is refused, so the bound is
    // inclusive. presetWithKeys (mostKeys - 2) parses while presetWithKeys (mostKeys) is refused.
    EXPECT_TRUE (parseBoundedJson (hostile::nestedJson (JsonBounds::deepestNesting)).isArray());
    EXPECT_TRUE (parseBoundedJson (hostile::presetWithKeys (JsonBounds::mostKeys - 2)).isObject());
}
