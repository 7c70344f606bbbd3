#pragma once

#include "Flock.h"

#include <juce_graphics/juce_graphics.h>

namespace zr::nb::ui
{
/** Paints the flock's birds: two raised wings meeting at the body point, leaning with the
    direction of play, the wing beat changing their height. Departing birds shrink and fade; live
    birds grow and brighten with their grain's level and draw their trail behind them. */
class FlockBirdPainter
{
public:
    void paintDeparting (juce::Graphics& g, const Flock& flock);
    void paintLive (juce::Graphics& g, const Flock& flock, const FlockGeometry& geometry);

private:
    void strokeBird (juce::Graphics& g, float size, float x, float y, float flap, bool reversed, float thickness);

    juce::Path shape; // reused from bird to bird
};

} // namespace zr::nb::ui
