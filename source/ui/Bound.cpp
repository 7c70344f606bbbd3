// The base of every knob and box: one parameter, its attachment, its hover text and its repaints.
#include "Bound.h"

#include "HoverTextSink.h"
#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "Palette.h"

#include <cmath>

namespace zr::nb::ui
{
namespace
{
constexpr float pollThreshold = 1.0e-5f;
} // namespace

std::function<void (const juce::String&)>& hoverCallback()
{
    static std::function<void (const juce::String&)> sink;
    return sink;
}

Bound::Bound (NimbraProcessor& processor, const juce::String& paramID, juce::String labelText, juce::String helpText)
    : accent (palette::coral), label (std::move (labelText)), help (std::move (helpText))
{
    param = processor.apvts.getParameter (paramID);

    if (help.isEmpty())
        help = paramSpecs()[(size_t) juce::jmax (paramIndex (paramID), 0)].help;

    if (param != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*param, [this] (float) { showValue(); }, nullptr);
        attachment->sendInitialUpdate();
    }

    setRepaintsOnMouseActivity (true);
    pollClock->add (*this);
}

Bound::~Bound()
{
    pollClock->remove (*this);
}

float Bound::plainValueFor (float normalised) const
{
    const auto n = normalised > 0.0f ? juce::jmin (normalised, 1.0f) : 0.0f; // NaN compares false: 0
    const auto& range = param->getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (n));
}

void Bound::mouseEnter (const juce::MouseEvent&)
{
    sendHoverText (help.isEmpty() ? label : label + ": " + help);
}

void Bound::mouseExit (const juce::MouseEvent&)
{
    sendHoverText ({});
}

void Bound::sendHoverText (const juce::String& text)
{
    // The editor holding this control first, so that with several editors open each help bar
    // describes its own controls.
    if (auto* sink = findParentComponentOfClass<HoverTextSink>())
        sink->showHoverText (text);
    else if (auto& callback = hoverCallback())
        callback (text);
}

void Bound::poll()
{
    if (param == nullptr)
        return;

    // Only what the attachment has not already shown: every change is painted once.
    if (std::abs (param->getValue() - lastValue) > pollThreshold)
        showValue();
}

void Bound::showValue()
{
    lastValue = param->getValue();
    repaint();
}
} // namespace zr::nb::ui
