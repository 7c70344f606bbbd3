// The "Save preset" dialog and the alert that reports a preset that could not be saved.
#include "PresetDialogs.h"

#include "PresetFiles.h"

namespace zr::nb::ui
{
EditorAlert::EditorAlert (const juce::String& title, const juce::String& messageText, juce::Component& owner)
    : juce::AlertWindow (title, messageText, juce::MessageBoxIconType::NoIcon, &owner),
      message (messageText)
{
    setLookAndFeel (&look);
}

EditorAlert::~EditorAlert()
{
    setLookAndFeel (nullptr);
}

EditorAlert& showSavePresetDialog (juce::Component& owner, const juce::String& initialName,
                                   std::function<void (const juce::String&)> save)
{
    auto* dialog = new EditorAlert ("Save preset", "Name of the new user preset:", owner);
    dialog->addTextEditor ("name", initialName, {}, false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is deleted after the callback, so the callback may still read its text field.
    auto onDismissed = [dialog, save = std::move (save)] (int result)
    {
        if (result != 1)
            return;

        // A name of which no file name is left saves nothing and says nothing, like an empty one.
        const auto name = dialog->getTextEditorContents ("name").trim();
        if (presetFileStem (name).isNotEmpty() && save)
            save (name);
    };
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onDismissed)), true);

    // The window hands the keyboard to its first button; a name should be typed at once. The whole
    // name is selected, so typing replaces it.
    dialog->getTextEditor ("name")->grabKeyboardFocus();
    return *dialog;
}

EditorAlert& showSaveFailedAlert (juce::Component& owner, const juce::File& folder)
{
    auto* alert = new EditorAlert ("Save preset",
                                   "The preset could not be saved.\n" + folder.getFullPathName(),
                                   owner);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    alert->enterModalState (true, nullptr, true);
    return *alert;
}
} // namespace zr::nb::ui
