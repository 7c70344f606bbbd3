#pragma once

#include "LookAndFeelNb.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui
{
/** An alert drawn like the editor, with a look of its own: it never depends on the editor's. The
    keyboard goes to its first text field, if it has one, whenever the window takes the keyboard, and
    keys typed at the alert while the keyboard is elsewhere go there too. */
class EditorAlert final : public juce::AlertWindow
{
public:
    EditorAlert (const juce::String& title, const juce::String& message, juce::Component& owner);
    ~EditorAlert() override;

    const juce::String& getMessage() const noexcept { return message; }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    LookAndFeelNb look;
    juce::String message;
};

/** Opens the "Save preset" dialog over owner without blocking, with the keyboard in its name field.
    On "Save" (or Return) it calls save with the entered name trimmed at both ends, unless the name
    gives no file name at all (empty, or only characters a file name may not hold); "Cancel" (or
    Escape) ends it silently. The dialog deletes itself when dismissed, and may be deleted before;
    save must guard whatever it reaches. */
EditorAlert& showSavePresetDialog (juce::Component& owner, const juce::String& initialName,
                                   std::function<void (const juce::String&)> save);

/** Tells the user, without blocking, that a preset could not be written into folder. The alert
    deletes itself when dismissed, and may be deleted before. */
EditorAlert& showSaveFailedAlert (juce::Component& owner, const juce::File& folder);
} // namespace zr::nb::ui
