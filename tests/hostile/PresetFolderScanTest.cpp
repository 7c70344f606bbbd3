// User preset folders as users and other programs fill them: folders named in any script. A scan
// finds every file wherever the folder is.

#include "ParamSpecs.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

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
