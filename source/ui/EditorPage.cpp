// The base of the editor's two pages: owns the controls it creates and repaints them all at once.
#include "EditorPage.h"

#include "BirdKnob.h"
#include "ParamBox.h"
#include "ParamSpecs.h"

namespace zr::nb::ui
{
Page::Page (NimbraProcessor& processor) : processorRef (processor)
{
}

Page::~Page() = default;

void Page::refresh()
{
    for (auto* child : getChildren())
        child->repaint();
}

BirdKnob* Page::addKnob (NimbraProcessor& processor, const juce::String& paramID, juce::String label,
                         juce::String help, bool big)
{
    return adopt (std::make_unique<BirdKnob> (processor, paramID, std::move (label), std::move (help), big));
}

juce::Component* Page::addControlFor (const juce::String& paramID, const juce::String& label, bool bigKnob)
{
    const int row = paramIndex (paramID);

    if (row >= 0 && paramSpecs()[(size_t) row].choices.isNotEmpty())
        return adopt (std::make_unique<ParamBox> (processorRef, paramID, label, juce::String(), true));

    return addKnob (processorRef, paramID, label, {}, bigKnob);
}
} // namespace zr::nb::ui
