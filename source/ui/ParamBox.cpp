// The rounded box of the pages for choice parameters: a toggle for two choices, a menu for more.
#include "ParamBox.h"

#include "Fonts.h"
#include "Palette.h"
#include "PopupOwner.h"

namespace zr::nb::ui
{
namespace
{
constexpr int labelStripHeight = 16;
constexpr float cornerSize = 6.0f;
constexpr int textInset = 8;

// Dragging a non-choice box: pixels per step.
constexpr int finePixelsPerStep = 14; // with Shift
constexpr int pixelsPerFewSteps = 5;  // up to 60 steps
constexpr int pixelsPerManySteps = 2;

// A parameter of this many steps or more moves by 1 % per wheel notch instead of one step.
constexpr int manySteps = 400;
constexpr float manyStepsWheelStep = 0.01f;
} // namespace

ParamBox::ParamBox (NimbraProcessor& processor, const juce::String& paramID, juce::String labelText,
                    juce::String helpText, bool withLabel)
    : Bound (processor, paramID, std::move (labelText), std::move (helpText)),
      choice (dynamic_cast<juce::AudioParameterChoice*> (param)),
      showLabel (withLabel)
{
}

void ParamBox::paint (juce::Graphics& g)
{
    if (param == nullptr)
        return;

    const int width = getWidth(), height = getHeight();
    int strip = 0;

    if (showLabel)
    {
        strip = juce::jmin (height, labelStripHeight);
        g.setColour (palette::dim);
        g.setFont (plainFont (11.5f));
        g.drawText (label, 0, 0, width, strip, juce::Justification::centredLeft, true);
    }

    const float boxWidth = (float) juce::jmax (width - 1, 0);
    const float boxHeight = (float) juce::jmax (height - strip - 2, 0);
    const auto box = juce::Rectangle<float> (0.5f, (float) strip + 1.0f, boxWidth, boxHeight);
    const bool toggle = isToggle();
    const bool on = toggle && param->getValue() > 0.5f;

    g.setColour (on ? accent.withAlpha (0.22f) : palette::background);
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (on ? accent : (isMouseOverOrDragging() ? palette::dim : palette::outline));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    // A toggle without its strip carries its own name, as the Freeze box of the Simple page does.
    const auto text = toggle && ! showLabel ? label : param->getCurrentValueAsText();
    g.setColour (toggle && ! on ? palette::dim : palette::text);
    g.setFont (boldFont (13.5f));
    g.drawText (text, textInset, strip + 1, juce::jmax (width - 17, 0), (int) boxHeight,
                toggle ? juce::Justification::centred : juce::Justification::centredLeft, true);

    if (isChoiceBox())
    {
        const float cx = boxWidth - 10.5f;
        const float cy = (float) strip + 1.0f + boxHeight * 0.5f;
        juce::Path triangle;
        triangle.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
        g.setColour (palette::dim);
        g.fillPath (triangle);
    }
}

juce::PopupMenu ParamBox::createChoiceMenu() const
{
    juce::PopupMenu menu;

    if (choice == nullptr)
        return menu;

    const int current = choice->getIndex();

    for (int i = 0; i < choice->choices.size(); ++i)
        menu.addItem (i + 1, choice->choices[i], true, i == current);

    return menu;
}

std::function<void (int)> ParamBox::createMenuCallback()
{
    return [box = SafePointer<ParamBox> (this)] (int itemId)
    {
        if (box != nullptr && box->attachment != nullptr && itemId > 0)
            box->attachment->setValueAsCompleteGesture ((float) (itemId - 1));
    };
}

void ParamBox::mouseDown (const juce::MouseEvent&)
{
    if (param == nullptr)
        return;

    if (isToggle())
        setAsCompleteGesture (param->getValue() > 0.5f ? 0.0f : 1.0f);
    else if (isChoiceBox())
        showMenuAt (*this, createChoiceMenu(), createMenuCallback());
    else
    {
        dragStartValue = param->getValue();
        beginGesture();
    }
}

void ParamBox::mouseDrag (const juce::MouseEvent& e)
{
    if (param == nullptr || choice != nullptr)
        return;

    const int steps = stepCount();
    const int pixelsPerStep = e.mods.isShiftDown() ? finePixelsPerStep
                                                   : (steps <= 60 ? pixelsPerFewSteps : pixelsPerManySteps);
    const float dy = (float) e.getDistanceFromDragStartY();

    // In floats: a continuous parameter reports about 2^31 steps, which overflows an int product.
    const float travel = (float) (steps - 1) * (float) pixelsPerStep;
    setAsPartOfGesture (dragStartValue - dy / travel);
}

void ParamBox::mouseUp (const juce::MouseEvent&)
{
    if (param != nullptr && choice == nullptr)
        endGesture();
}

void ParamBox::mouseDoubleClick (const juce::MouseEvent&)
{
    if (param != nullptr && choice == nullptr)
        setAsCompleteGesture (param->getDefaultValue());
}

void ParamBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A sideways swipe on a trackpad has no vertical part: it must not turn the box down.
    if (param == nullptr || wheel.deltaY == 0.0f)
        return;

    const int steps = stepCount();
    const float step = steps >= manySteps ? manyStepsWheelStep : 1.0f / (float) (steps - 1);
    setAsCompleteGesture (param->getValue() + (wheel.deltaY > 0.0f ? step : -step));
}
} // namespace zr::nb::ui
