#pragma once

#include "LookAndFeelNb.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui
{
/** An alert drawn like the editor. It keeps a look of its own so that it may outlive the editor
    that opened it: a host can close the editor while the alert is still up. */
class EditorAlert final : public juce::AlertWindow
{
public:
    EditorAlert (const juce::String& title, const juce::String& message, juce::Component& owner);
    ~EditorAlert() override;

    const juce::String& getMessage() const noexcept { return message; }

private:
    LookAndFeelNb look;
    juce::String message;
};

/** Opens the "Save preset" dialog over owner without blocking. On "Save" (or Return) it calls
    save with the entered name trimmed at both ends, unless nothing is left; "Cancel" (or Escape)
    ends it silently. The dialog deletes itself; save must guard whatever it reaches. */
void showSavePresetDialog (juce::Component& owner, const juce::String& initialName,
                           std::function<void (const juce::String&)> save);

/** Tells the user, without blocking, that a preset could not be written into folder. */
void showSaveFailedAlert (juce::Component& owner, const juce::File& folder);
} // namespace zr::nb::ui
