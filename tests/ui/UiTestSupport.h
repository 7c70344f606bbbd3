/*
 * Drives an editor's components in tests by building synthetic mouse and wheel events and calling
 * the component's own handlers directly, so only that component receives them. Also reads and sets
 * processor parameters through its apvts, paints a component by itself into an image, and counts
 * the pixels there that pass a test. Each mouse event names the same component as both its source
 * and its target, with the event time equal to the press time.
 */
#pragma once

// Helpers shared by the editor's tests: mouse events on real components, parameters, pixels.
#include "NimbraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr::nb::ui::test
{
/** A mouse event on `component` at `position`, for a press that began at `downPosition`. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods = {}, int clicks = 1)
{
    // One timestamp serves as both the event time and the press time.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, position != downPosition);
}

inline juce::Point<float> centreOf (const juce::Component& component)
{
    return component.getLocalBounds().getCentre().toFloat();
}

/** Presses the left button at the centre, drags dy pixels down (up when negative), releases. */
inline void dragBy (juce::Component& component, float dy, juce::ModifierKeys extra = {})
{
    const auto down = centreOf (component);
    // Press and drag carry the left button. The release carries only `extra`, because the button
    // is already up by then.
    const auto mods = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEvent (component, down, down, mods));
    component.mouseDrag (mouseEvent (component, down.translated (0.0f, dy), down, mods));
    component.mouseUp (mouseEvent (component, down.translated (0.0f, dy), down, extra));
}

inline void click (juce::Component& component)
{
    const auto at = centreOf (component);
    component.mouseDown (mouseEvent (component, at, at, juce::ModifierKeys::leftButtonModifier));
    component.mouseUp (mouseEvent (component, at, at));
}

// A full single click comes first, then a second press with click count 2, the double-click
// callback, and the release, in that order.
inline void doubleClick (juce::Component& component)
{
    const auto at = centreOf (component);
    click (component);
    component.mouseDown (mouseEvent (component, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    component.mouseDoubleClick (mouseEvent (component, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    component.mouseUp (mouseEvent (component, at, at, {}, 2));
}

/** One wheel movement over the centre. */
inline void wheel (juce::Component& component, float deltaX, float deltaY)
{
    // Zero-initialised, so every field other than the two deltas is zero or false.
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    const auto at = centreOf (component);
    component.mouseWheelMove (mouseEvent (component, at, at), details);
}

inline juce::RangedAudioParameter& parameter (NimbraProcessor& processor, const char* id)
{
    // Dereferences the lookup directly, so `id` must name an existing parameter.
    return *processor.apvts.getParameter (id);
}

inline float normalised (NimbraProcessor& processor, const char* id)
{
    // The 0 to 1 value the host sees, unlike plain, which reads the value in the parameter's own
    // range.
    return parameter (processor, id).getValue();
}

inline float plain (NimbraProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setNormalised (NimbraProcessor& processor, const char* id, float value)
{
    // Goes through the host notification, so listeners and attachments react as they would to a
    // user change.
    parameter (processor, id).setValueNotifyingHost (value);
}

/** The component painted on its own into a transparent image at scale 1. */
inline juce::Image paintAlone (juce::Component& component)
{
    // Sized to the component and cleared to transparent, so unpainted pixels stay fully
    // transparent.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    // Passing true ignores the component's own alpha level.
    component.paintEntireComponent (g, true);
    return image;
}

/** How many pixels of `area` satisfy `test`. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& test)
{
    int count = 0;
    // The area is clipped to the image, so a rectangle that lies partly or wholly outside it
    // counts only the pixels inside, or zero.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Requires an exact match, alpha included.
    return countPixels (image, area, [colour] (juce::Colour c) { return c == colour; });
}
} // namespace zr::nb::ui::test
