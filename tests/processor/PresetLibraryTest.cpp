// The preset list as read from the embedded data and the user folder, and stepping through it.
#include "PresetLibrary.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <climits>

TEST (PresetLibrary, FactoryPresetsComeInSymbolOrderWithTheirCategories)
{
    const auto entries = readFactoryPresets();
    ASSERT_EQ (entries.size(), 30u);

    EXPECT_EQ (entries.front().name, "First Nimbra");
    EXPECT_EQ (entries[4].name, "Choir Rising");
    EXPECT_EQ (entries.back().name, "Gated Choir");

    juce::StringArray categories;
    for (const auto& entry : entries)
    {
        EXPECT_TRUE (entry.factory);
        EXPECT_EQ (entry.file, juce::File());
        EXPECT_TRUE (entry.data["params"].getDynamicObject() != nullptr) << entry.name;
        categories.addIfNotAlreadyThere (entry.category);
    }

    EXPECT_EQ (categories.joinIntoString ("|"), "Clouds|Shimmer|Stretch|Rhythm|Pitch|Texture|Glitch|MIDI");
}

TEST (PresetLibrary, UserFilesListInPathOrderIgnoringCaseAndSkipWhatDoesNotParse)
{
    PresetTestHome testHome;
    const auto folder = testHome.home.getChildFile ("Presets");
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
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (f.text));
    }

    const auto entries = readUserPresets (folder);
    juce::StringArray names;
    for (const auto& entry : entries)
    {
        names.add (entry.name);
        EXPECT_EQ (entry.category, "User");
        EXPECT_FALSE (entry.factory);
        EXPECT_EQ (entry.file.getParentDirectory(), folder);
    }

    EXPECT_EQ (names.joinIntoString ("|"), "Ay|Bee|list|nameless");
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

    for (const auto& c : cases)
        EXPECT_EQ (neighbourPresetIndex (c.current, c.step, c.count), c.expected)
            << c.current << " " << c.step << " " << c.count;
}
