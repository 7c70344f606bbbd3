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

std::unique_ptr<juce::ComponentTraverser> EditorAlert::createKeyboardFocusTraverser()
{
    // A window that gains the focus hands the keyboard to its default component. Under a window
    // manager that happens some time after the window shows, when a focus asked for before has
    // come to nothing; and JUCE puts an alert's buttons first, so it would be a button.
    struct TextFieldFirst final : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component* parent) override
        {
            for (auto* component : getAllComponents (parent))
                if (dynamic_cast<juce::TextEditor*> (component) != nullptr && component->getWantsKeyboardFocus())
                    return component;
            return KeyboardFocusTraverser::getDefaultComponent (parent);
        }
    };
    return std::make_unique<TextFieldFirst>();
}

bool EditorAlert::keyPressed (const juce::KeyPress& key)
{
    // The keyboard is with a window this one blocks, or with none, yet a key reached this window:
    // X delivers a key typed just as the window manager activates this window before JUCE has seen
    // the activation, and the focus may have moved on meanwhile. Take the keyboard, deliver the key.
    if (! hasKeyboardFocus (true))
    {
        grabKeyboardFocus();
        if (auto* peer = getPeer(); peer != nullptr && hasKeyboardFocus (true))
            return peer->handleKeyPress (key);
    }
    return juce::AlertWindow::keyPressed (key);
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
    // Taking the keyboard puts it in the name field, whose whole text is then selected: typing
    // replaces it.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onDismissed)), true);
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
