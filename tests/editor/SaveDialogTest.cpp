// The save dialog: typing goes to the name at once, Return saves the trimmed name, Escape and names
// that give no file save nothing; the alert that reports a failed save.
#include "EditorTestSupport.h"
#include "PresetDialogs.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
TEST (SaveDialog, ReturnSavesTheTrimmedNameAndEverythingElseSavesNothing)
{
    const struct
    {
        const char* typed;
        int key;
        const char* saved; // nullptr: nothing saved
    } cases[] = {
        { "My Pad", juce::KeyPress::returnKey, "My Pad" },
        { "  Wide Pad \t", juce::KeyPress::returnKey, "Wide Pad" },
        { "   ", juce::KeyPress::returnKey, nullptr },
        { "", juce::KeyPress::returnKey, nullptr },
        { "..", juce::KeyPress::returnKey, nullptr }, // nothing left for a file name
        { " / ", juce::KeyPress::returnKey, nullptr },
        { "Kept", juce::KeyPress::escapeKey, nullptr },
    };
    for (const auto& c : cases)
    {
        juce::Component owner;
        juce::StringArray saved;
        showSavePresetDialog (owner, "Init", [&saved] (const juce::String& name) { saved.add (name); });

        auto* dialog = frontAlert();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save preset");
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "Init");
        dialog->getTextEditor ("name")->setText (c.typed);

        pressOnAlert (*dialog, c.key);

        EXPECT_EQ (frontAlert(), nullptr) << "the dialog closes";
        EXPECT_EQ (saved, c.saved != nullptr ? juce::StringArray (c.saved) : juce::StringArray()) << "typed '" << c.typed << "'";
    }
}

TEST (SaveDialog, TheNameFieldHasTheKeyboardAtOnceAndTypingReplacesTheName)
{
    juce::Component owner;
    juce::StringArray saved;
    showSavePresetDialog (owner, "Init", [&saved] (const juce::String& name) { saved.add (name); });
    deliverPendingMessages(); // the dialog shows before anyone can type

    auto* dialog = frontAlert();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    typeOnAlert (*dialog, "Dusk");
    EXPECT_EQ (field->getText(), "Dusk") << "the whole name is selected, so typing replaces it";
    pressOnAlert (*dialog, juce::KeyPress::returnKey);
    EXPECT_EQ (saved, juce::StringArray ("Dusk"));
}

TEST (SaveDialog, AFailureAlertNamesTheFolder)
{
    juce::Component owner;
    const juce::File folder ("/nowhere/Presets");
    showSaveFailedAlert (owner, folder);

    auto* alert = dynamic_cast<EditorAlert*> (frontAlert());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessage(), "The preset could not be saved.\n/nowhere/Presets");
    pressOnAlert (*alert, juce::KeyPress::returnKey);
    EXPECT_EQ (frontAlert(), nullptr);
}
} // namespace
} // namespace zr::nb::ui
