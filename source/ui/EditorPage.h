// The base of the editor's two pages: owns the controls it creates and repaints them all at once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class NimbraProcessor;

namespace zr::nb::ui
{
class BirdKnob;

/** One page of controls below the editor's top bar. It neither fills its background nor handles
    the mouse: between its panels the editor's backdrop shows. */
class Page : public juce::Component
{
public:
    explicit Page (NimbraProcessor& processor);
    ~Page() override;

    /** Repaints every child, whether the page is showing or not. */
    virtual void refresh();

    /** A visible knob on top of the earlier children, owned by the page. */
    BirdKnob* addKnob (NimbraProcessor& processor, const juce::String& paramID, juce::String label, juce::String help,
                       bool big);

protected:
    /** The control a parameter gets: a box with its label strip for a choice parameter, otherwise
        a knob, big when asked. Both take their hover help from the parameter table. */
    juce::Component* addControlFor (const juce::String& paramID, const juce::String& label, bool bigKnob);

    /** Makes `control` a visible child owned by the page and returns it. */
    template <typename Control>
    Control* adopt (std::unique_ptr<Control> control)
    {
        auto* raw = control.get();
        addAndMakeVisible (*raw);
        children.push_back (std::move (control));
        return raw;
    }

    NimbraProcessor& processorRef;
    std::vector<std::unique_ptr<juce::Component>> children; // in creation order

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace zr::nb::ui
