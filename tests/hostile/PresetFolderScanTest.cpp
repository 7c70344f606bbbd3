// User preset folders as users and other programs fill them: files that hold far more than a preset
// uses, and folders named in any script. A scan keeps only what loading a preset uses, and finds
// every file wherever the folder is.

#include "HostileInputs.h"
#include "ParamSpecs.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** The keys of an object, in order, joined by "|". */
juce::String keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add (property.name.toString());
    return keys.joinIntoString ("|");
}
} // namespace

TEST (PresetFolderScan, KeepsOnlyWhatLoadingAPresetUses)
{
    PresetTestHome testHome;
    const auto folder = testHome.home.getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory());

    // Within every bound of the reader: empty objects hold no keys.
    const auto emptyObjects = [] (int count) { return "[" + hostile::repeated ("{},", count - 1) + "{}]"; };
    const auto full = R"({ "name": "Full", "notes": "from another program", "category": "Mine",
                           "params": { "size": 300, "mix": "0.25", "voices": 7, "no_such": 1, "pan": [ 1, 2 ],
                                       "pitch": { "a": 1 }, "thumbnail": )" + emptyObjects (30000) + R"( },
                           "thumbnail": )" + emptyObjects (30000) + " }";
    const struct
    {
        const char* file;
        std::string text;
    } files[] = { { "full.json", full }, { "bloated.json", emptyObjects (60000) } };
    for (const auto& f : files)
        ASSERT_TRUE (folder.getChildFile (f.file).replaceWithData (f.text.data(), f.text.size()));

    const auto entries = readUserPresets (folder);
    ASSERT_EQ (entries.size(), 2u);

    // A JSON array lists under its file name and keeps nothing: it loads as all defaults.
    EXPECT_EQ (entries[0].name, "bloated");
    ASSERT_TRUE (entries[0].data.isArray());
    EXPECT_EQ (entries[0].data.size(), 0);

    const auto& kept = entries[1].data;
    EXPECT_EQ (entries[1].name, "Full");
    EXPECT_EQ (keysOf (kept), juce::String ("name|category|params"));
    EXPECT_EQ (keysOf (kept["params"]), juce::String ("size|mix|pan|pitch"));

    // Keeping less changes no value that loading the preset gives.
    const auto whole = juce::JSON::parse (juce::String (full));
    ASSERT_TRUE (whole.isObject());
    for (const auto& definition : paramSpecs())
    {
        if (! definition.notInPresets)
        {
            EXPECT_EQ (presetValue (kept, definition), presetValue (whole, definition)) << definition.id;
        }
    }
}

TEST (PresetFolderScan, AFolderNamedInAnyScriptListsItsPresets)
{
    // Built from UTF-8 text: on Windows, a path read in the ANSI code page loses these files.
    PresetTestHome testHome;
    const auto folder = testHome.home.getChildFile (juce::String::fromUTF8 (u8"Pr\u00e9r\u00e9glages \u65e5\u672c \U0001F3B9"));
    const auto file = folder.getChildFile (juce::String::fromUTF8 (u8"\u00dcber \u0416 \U0001F426.json"));
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (file.replaceWithText (R"({ "params": { "size": 300 } })"));

    const auto entries = readUserPresets (folder);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].file, file);
    EXPECT_EQ (entries[0].name, file.getFileNameWithoutExtension());
    EXPECT_FLOAT_EQ (presetValue (entries[0].data, paramSpecs()[(size_t) paramIndex ("size")]), 300.0f);
}
