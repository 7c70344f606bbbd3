// The rotary control of the pages: a 275-degree arc with a bird riding at the tip of its value.
#pragma once

#include "Bound.h"

namespace zr::nb::ui
{
/** A knob for every parameter that is not a choice, big (the Simple page's cloud panel) or small.

    Dragging up raises the value (220 px cover the range, 900 px with Shift), a double-click
    returns to the default and each wheel notch moves 2 % of the range.
*/
class BirdKnob : public Bound
{
public:
    BirdKnob (NimbraProcessor& processor, const juce::String& paramID, juce::String label, juce::String help, bool big);

    /** Where the parts of a knob of this size go, in its own coordinates. */
    struct Dial
    {
        juce::Point<float> centre;
        float radius = 0.0f;    // of the dial's square
        float arcRadius = 0.0f; // of the track and the value arc
        juce::Rectangle<int> valueBox;
        juce::Rectangle<int> labelBox;

        /** The point of the arc at `angle` radians, 0 straight up, growing clockwise. */
        juce::Point<float> pointAt (float angle) const;
    };

    static Dial dialFor (float width, float height, bool big);

    /** The arc's angle in radians for normalised value v: -2.4 at 0, +2.4 at 1. */
    static float angleFor (float normalised) { return normalised * arcSpan - arcSpan * 0.5f; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    static constexpr float arcSpan = 4.8f;
    static constexpr float dragPerPixel = 0.0045454544f;     // 1/220
    static constexpr float fineDragPerPixel = 0.0011111111f; // 1/900, with Shift
    static constexpr float wheelStep = 0.02f;

    /** The glow and the bird of size s at the tip of the value arc. */
    void paintBird (juce::Graphics& g, const Dial& dial, float angle, float s, float thickness) const;

    bool big;
    float dragStartValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BirdKnob)
};
} // namespace zr::nb::ui
