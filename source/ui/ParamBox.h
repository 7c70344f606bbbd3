// The rounded box of the pages for choice parameters: a toggle for two choices, a menu for more.
#pragma once

#include "Bound.h"

namespace zr::nb::ui
{
/** A box bound to one parameter, with its label in a strip above it when asked.

    Two choices make a toggle that a click flips and that lights up in the accent while on; more
    choices make a box showing the current choice, whose click opens a menu of all of them. A
    parameter that is not a choice is dragged a step at a time instead. The wheel moves one step.
*/
class ParamBox : public Bound
{
public:
    ParamBox (NimbraProcessor& processor, const juce::String& paramID, juce::String label, juce::String help,
              bool showLabel);

    bool isToggle() const noexcept { return choice != nullptr && choice->choices.size() == 2; }
    bool isChoiceBox() const noexcept { return choice != nullptr && ! isToggle(); }

    /** The menu a click on a choice box opens: item i + 1 for choice i, the current one ticked. */
    juce::PopupMenu createChoiceMenu() const;

    /** What the menu's answer does: item ID − 1 becomes the choice, 0 (dismissed) nothing. It holds
        the box only weakly, so an answer arriving after the box is gone is ignored. */
    std::function<void (int)> createMenuCallback();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** Steps of the parameter for dragging and the wheel; never fewer than 2. */
    int stepCount() const { return juce::jmax (param->getNumSteps(), 2); }

    juce::AudioParameterChoice* choice = nullptr;
    bool showLabel;
    float dragStartValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamBox)
};
} // namespace zr::nb::ui
