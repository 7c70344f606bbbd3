// The birds of the flock view: shape, wing beat, trails and fading.

#include "FlockBirds.h"

#include "Palette.h"

#include <cmath>

namespace zr::nb::ui
{
namespace
{
constexpr float lean = 0.25f;       // radians; reversed birds lean the other way
constexpr float wingBeat = 0.35f;   // share by which the wings' height swings
constexpr float trailThickness = 1.2f;

juce::Colour birdColour (bool reversed) noexcept { return reversed ? palette::seaGreen : palette::light; }
} // namespace

void FlockBirdPainter::paintDeparting (juce::Graphics& g, const Flock& flock)
{
    for (const auto& leaving : flock.getDepartingBirds())
    {
        if (leaving.life <= 0.0f)
            continue;

        g.setColour (birdColour (leaving.reversed).withAlpha (0.5f * leaving.life * leaving.life));
        strokeBird (g, 4.0f * leaving.life + 3.0f, leaving.x, leaving.y, leaving.flap, leaving.reversed, 1.1f);
    }
}

void FlockBirdPainter::paintLive (juce::Graphics& g, const Flock& flock, const FlockGeometry& geometry)
{
    for (const auto& bird : flock.getBirds())
    {
        if (! bird.active)
            continue;

        const float envelope = std::clamp (1.6f * bird.level, 0.0f, 1.0f);

        // Newest segments the most visible; reversed birds leave a light trail too.
        for (int j = 1; j < bird.trailCount; ++j)
        {
            const auto& from = bird.trail[static_cast<size_t> (j - 1)];
            const auto& to = bird.trail[static_cast<size_t> (j)];
            g.setColour (palette::light.withAlpha (0.08f * envelope * static_cast<float> (j) / static_cast<float> (bird.trailCount)));
            g.drawLine ({ from.x, from.y, to.x, to.y }, trailThickness);
        }

        g.setColour (birdColour (bird.reversed).withAlpha (0.25f + 0.75f * envelope));
        strokeBird (g, 6.0f * envelope + 3.5f, geometry.xAt (bird.position), geometry.yAt (bird.pitch, bird.pan),
                    bird.flap, bird.reversed, 1.4f);
    }
}

void FlockBirdPainter::strokeBird (juce::Graphics& g, float size, float x, float y, float flap, bool reversed, float thickness)
{
    shape.clear();
    shape.startNewSubPath (-size, -0.45f * size);
    shape.quadraticTo (-0.35f * size, -0.7f * size, 0.0f, 0.0f);
    shape.quadraticTo (0.35f * size, -0.7f * size, size, -0.45f * size);

    const auto transform = juce::AffineTransform::scale (1.0f, 1.0f + wingBeat * std::sin (flap))
                               .rotated (reversed ? -lean : lean)
                               .translated (x, y);
    g.strokePath (shape, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
}

} // namespace zr::nb::ui
