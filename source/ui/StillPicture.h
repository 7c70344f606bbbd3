// A still picture of what lies beneath a cover that almost hides it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui
{
/** A picture of an area, painted once and then drawn in place of what it shows, so that what
    shows faintly through an almost opaque cover keeps its look while nothing beneath paints.

    It is kept at the device resolution of the context it is drawn into and painted again only
    when that resolution or the area changes; drawn, it is copied pixel for pixel.
*/
class StillPicture
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Draws the picture over `area` of g, first painting it with `paintArea` (given a context in
        g's coordinates) when there is none for this area at g's resolution. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintArea);

    /** Frees the picture; the next draw paints a new one. */
    void release() { image = {}; }

    bool isEmpty() const noexcept { return image.isNull(); }

private:
    juce::Image image;
    float imageScale = 0.0f;
    juce::Rectangle<int> imageArea;
};
} // namespace zr::nb::ui
