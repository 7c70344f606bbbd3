// The save dialog: typing goes to the name at once, also where a window manager activates the
// dialog's window some time after it shows; Return saves the trimmed name, Escape and names that give
// no file save nothing; the alert that reports a failed save.
#include "DesktopInput.h"
#include "EditorOnScreen.h"
#include "PresetDialogs.h"
#include "WindowManager.h"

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

TEST (SaveDialog, KeysThatReachTheDialogWhileTheKeyboardIsElsewhereGoToTheName)
{
    juce::Component owner;
    juce::StringArray saved;
    showSavePresetDialog (owner, "Init", [&saved] (const juce::String& name) { saved.add (name); });
    deliverPendingMessages();

    // As while a window manager activates the dialog: the keyboard is still with another window,
    // or JUCE has not yet seen the activation, and keys come to the dialog itself.
    auto* dialog = frontAlert();
    ASSERT_NE (dialog, nullptr);
    juce::Component::unfocusAllComponents();
    ASSERT_FALSE (dialog->hasKeyboardFocus (true));

    typeOnAlert (*dialog, "Dusk");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Dusk");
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

/** The editor on a desktop with a window manager, worked through the X server as a user works it. */
class SaveDialogOnDesktop : public EditorOnScreen
{
protected:
    WindowManager windowManager;

    void SetUp() override
    {
        ASSERT_TRUE (windowManager.isRunning()) << "openbox could not be started (Debian package openbox)";
        EditorOnScreen::SetUp();
        // Mapping a window the window manager has shown already does nothing; --sync waits until it has.
        ASSERT_TRUE (sendDesktopInput ({ "windowmap", "--sync", editorWindow() })) << "the window manager shows the editor";
    }

    juce::String editorWindow() const { return juce::String ((juce::pointer_sized_uint) editor->getWindowHandle()); }

    /** A real click on the top bar's button with this text. */
    bool clickOn (const juce::String& text)
    {
        const auto centre = editor->getLocalArea (&topBarButton (text), topBarButton (text).getLocalBounds()).getCentre();
        return sendDesktopInput ({ "mousemove", "--window", editorWindow(), juce::String (centre.x), juce::String (centre.y),
                                   "click", "1" });
    }
};

TEST_F (SaveDialogOnDesktop, ANameTypedAsSoonAsTheDialogOpensIsSaved)
{
    juce::StringArray typed, saved;
    for (int attempt = 1; attempt <= 10; ++attempt)
    {
        ASSERT_TRUE (clickOn ("Save")) << "xdotool (Debian package xdotool)";
        ASSERT_TRUE (turnMessageLoopUntil ([] { return frontAlert() != nullptr && frontAlert()->getPeer()->isFocused(); }))
            << "the dialog opens and the window manager gives its window the keyboard";

        // At once: X has given the dialog's window the keyboard, though JUCE may not have seen that yet.
        typed.add ("Dusk " + juce::String (attempt));
        ASSERT_TRUE (sendDesktopInput ({ "type", typed.strings.getLast() }));
        ASSERT_TRUE (sendDesktopInput ({ "key", "Return" }));
        turnMessageLoopUntil ([] { return frontAlert() == nullptr; });

        if (auto* dialog = frontAlert())
        {
            saved.add ("(nothing: the dialog stayed open)");
            pressOnAlert (*dialog, juce::KeyPress::escapeKey);
        }
        else
        {
            saved.add (processor.presetName.get());
        }
    }
    EXPECT_EQ (saved.joinIntoString (", "), typed.joinIntoString (", "));
}
} // namespace
} // namespace zr::nb::ui
