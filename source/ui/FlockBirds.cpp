// The birds of the flock view: shape, wing beat, trails and fading.

#include "FlockBirds.h"

#include "Palette.h"

#include <cmath>

namespace zr::nb::ui
{
namespace
{
constexpr float lean = 0.25f;     // radians; reversed birds lean the other way
constexpr float wingBeat = 0.35f; // share by which the wings' height swings

// Departing birds get a thinner stroke (1.1) than live ones (1.4); both use curved joins and
// rounded ends.
const juce::PathStrokeType departingStroke (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
const juce::PathStrokeType liveStroke (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
constexpr float trailThickness = 1.2f;
} // namespace

// The alpha goes through juce::Colour so the layer index matches the byte that would be drawn. For
// example, alpha 1 gives layer 255, and alpha 0.001 rounds to byte 0.
juce::Path* StrokeLayers::layerFor (float alpha)
{
    // The alpha byte the colour would be drawn with, rounded as juce::Colour rounds it.
    const auto level = juce::Colours::black.withAlpha (alpha).getAlpha();
    // Byte 0 returns null so callers skip lines that would not show; layer 0 is never filled, and
    // the drawing loops start at 1.
    return level > 0 ? &layers[level] : nullptr;
}

void StrokeLayers::stroke (juce::Graphics& g, juce::Colour colour, const juce::PathStrokeType& type)
{
    // Ascending order draws faint layers first, so brighter lines end up on top.
    for (size_t level = 1; level < layers.size(); ++level)
    {
        if (layers[level].isEmpty())
            continue;

        g.setColour (colour.withAlpha (static_cast<juce::uint8> (level)));
        g.strokePath (layers[level], type);
        // Emptied after drawing so the next frame starts clean while the path keeps its storage.
        layers[level].clear();
    }
}

void StrokeLayers::fill (juce::Graphics& g, juce::Colour colour)
{
    for (size_t level = 1; level < layers.size(); ++level)
    {
        if (layers[level].isEmpty())
            continue;

        g.setColour (colour.withAlpha (static_cast<juce::uint8> (level)));
        g.fillPath (layers[level]);
        layers[level].clear();
    }
}

void FlockBirdPainter::paint (juce::Graphics& g, const Flock& flock, const FlockGeometry& geometry)
{
    for (const auto& leaving : flock.getDepartingBirds())
    {
        if (leaving.life <= 0.0f)
            continue;

        auto& layers = leaving.reversed ? departingSeaGreen : departingLight;
        // Alpha 0.5·life² and size 4·life+3. For example, life 1 gives alpha 0.5 and size 7, and
        // life 0.5 gives alpha 0.125 and size 5.
        addBird (layers.layerFor (0.5f * leaving.life * leaving.life), 4.0f * leaving.life + 3.0f,
                 leaving.x, leaving.y, leaving.flap, leaving.reversed);
    }

    for (const auto& bird : flock.getBirds())
    {
        if (! bird.active)
            continue;

        // The envelope is full from level 0.625 up; level 0.3 gives 0.48.
        const float envelope = std::clamp (1.6f * bird.level, 0.0f, 1.0f);
        addTrail (bird, envelope);

        auto& layers = bird.reversed ? liveSeaGreen : liveLight;
        // Alpha runs from 0.25 to 1 and size from 3.5 to 9.5 as the envelope goes from 0 to 1.
        addBird (layers.layerFor (0.25f + 0.75f * envelope), 6.0f * envelope + 3.5f,
                 geometry.xAt (bird.position), geometry.yAt (bird.pitch, bird.pan), bird.flap, bird.reversed);
    }

    // Drawn in this order: departing birds, then trails, then live birds on top; within each group
    // sea green lands over light.
    departingLight.stroke (g, palette::light, departingStroke);
    departingSeaGreen.stroke (g, palette::seaGreen, departingStroke);
    trails.fill (g, palette::light);
    liveLight.stroke (g, palette::light, liveStroke);
    liveSeaGreen.stroke (g, palette::seaGreen, liveStroke);
}

void FlockBirdPainter::addTrail (const Flock::Bird& bird, float envelope)
{
    // The newest segments are the most visible; reversed birds leave a light trail too.
    for (int j = 1; j < bird.trailCount; ++j)
    {
        // Segment j of n gets alpha 0.08·envelope·j/n. With envelope 1 and n 10, segment 9 gets
        // 0.072 and segment 1 gets 0.008. A trail with fewer than two points adds nothing.
        auto* layer = trails.layerFor (0.08f * envelope * static_cast<float> (j) / static_cast<float> (bird.trailCount));
        if (layer == nullptr)
            continue;

        const auto& from = bird.trail[static_cast<size_t> (j - 1)];
        const auto& to = bird.trail[static_cast<size_t> (j)];
        // A line segment is added as a closed outline, which is why trails are filled rather than
        // stroked.
        layer->addLineSegment ({ from.x, from.y, to.x, to.y }, trailThickness);
    }
}

void FlockBirdPainter::addBird (juce::Path* layer, float size, float x, float y, float flap, bool reversed)
{
    if (layer == nullptr)
        return;

    // The one member path is rebuilt for each bird, reusing its storage.
    shape.clear();
    // Wing tips sit at ±size, 0.45·size above the body point at the origin, with control points
    // higher still.
    shape.startNewSubPath (-size, -0.45f * size);
    shape.quadraticTo (-0.35f * size, -0.7f * size, 0.0f, 0.0f);
    shape.quadraticTo (0.35f * size, -0.7f * size, size, -0.45f * size);

    // Scale, then rotate, then translate, so the bird turns about its body point. The height
    // swings between 0.65 and 1.35 as sin(flap) goes from -1 to 1.
    layer->addPath (shape, juce::AffineTransform::scale (1.0f, 1.0f + wingBeat * std::sin (flap))
                               .rotated (reversed ? -lean : lean)
                               .translated (x, y));
}

} // namespace zr::nb::ui
