#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr::nb::ui
{
/** The filled part of a meter whose track is 30 units long. */
struct MeterBar
{
    float width = 0.0f;
    juce::Colour colour;

    bool operator== (const MeterBar& other) const noexcept { return width == other.width && colour == other.colour; }
    bool operator!= (const MeterBar& other) const noexcept { return ! operator== (other); }
};

/** Where the input and the output meter stand on the design surface. */
constexpr float inputMeterX = 194.0f, outputMeterX = 236.0f;

/** The track of the meter at x, which its bar fills from the left. */
inline juce::Rectangle<float> meterTrack (float x) { return { x, 28.0f, 30.0f, 8.0f }; }

/** The bar for a peak level: the square root of the level spreads quiet signals over the track,
    which is full from 1 upwards; coral warns above 0.98. A level that is not a number shows nothing. */
MeterBar meterBar (float level) noexcept;

/** What the help bar says while no control is hovered, with the CPU load as a percentage. */
juce::String idleHelpText (float cpuLoad);

/** The three birds of the logo, left to right, as one path to stroke. */
juce::Path logoBirds();
} // namespace zr::nb::ui
