#pragma once

#include "Flock.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zr::nb::ui
{
/** Open lines of one colour gathered by alpha, so that all the lines sharing an alpha value are
    stroked as one shape: hundreds of small strokes a frame cost far more one by one. Where two
    lines of the same alpha overlap, the overlap is covered once. */
class StrokeLayers
{
public:
    /** The path that collects lines of this alpha (0 to 1), or null when they would not show. */
    juce::Path* layerFor (float alpha);

    /** Strokes every layer in `colour` at its alpha, faintest first, and empties it. */
    void stroke (juce::Graphics& g, juce::Colour colour, const juce::PathStrokeType& type);

    /** Fills every layer, already made of closed shapes, in the same way. */
    void fill (juce::Graphics& g, juce::Colour colour);

private:
    std::array<juce::Path, 256> layers; // by alpha byte
};

/** Paints the flock's birds: two raised wings meeting at the body point, leaning with the
    direction of play, the wing beat changing their height. Departing birds shrink and fade; live
    birds grow and brighten with their grain's level and draw a fading trail behind them. Reversed
    birds are sea green, the others light. */
class FlockBirdPainter
{
public:
    void paint (juce::Graphics& g, const Flock& flock, const FlockGeometry& geometry);

private:
    void addBird (juce::Path* layer, float size, float x, float y, float flap, bool reversed);
    void addTrail (const Flock::Bird& bird, float envelope);

    juce::Path shape; // one bird, before it is placed
    StrokeLayers departingLight, departingSeaGreen, trails, liveLight, liveSeaGreen;
};

} // namespace zr::nb::ui
