/*
 * A Dattorro-style plate reverb: the mono sum of the wet buffers passes a 12 ms predelay, a
 * one-pole band limiter and four input all-pass diffusers, then enters a tank of two halves that
 * feed each other. prepare must run before process: it scales every reference length from 29761 Hz
 * to the running rate and sizes each line so every read stays within one wrap. Each output channel
 * is a signed sum of seven taps from its own and the opposite half. A 1 Hz sine swings the two
 * halves' modulated all-pass delays in opposite directions.
 */
#include "PlateReverb.h"

#include "DspBlocks.h"
#include "RingWrap.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace nimbra
{

namespace
{
// Input diffuser lengths at the reference rate, in chain order, paired with the coefficients
// below.
constexpr int inputDiffuserReferences[4] = { 142, 107, 379, 277 };
constexpr float inputDiffusion[4] = { 0.75f, 0.75f, 0.625f, 0.625f };
// Offsets read by outputFromTaps in this order: its own first delay twice, its own diffuser, its
// own second delay, then the other half's first delay, diffuser and second delay.
constexpr std::array<int, PlateReverb::tapCount> leftTapReferences = { 266, 2974, 1913, 1996, 1990, 187, 1066 };
constexpr std::array<int, PlateReverb::tapCount> rightTapReferences = { 353, 3627, 1228, 2673, 2111, 335, 121 };

constexpr float bandwidthCoefficient = 0.9995f;
constexpr float modulatedDiffusion = -0.7f;
constexpr float decayDiffusion = 0.5f;
constexpr float outputGain = 0.42f;

/** A reference length at this rate, rounded half away from zero and never below one sample. */
int scaled (int reference, float rate) noexcept
{
    // At 48000 Hz, the 142-sample diffuser becomes 48000 * 142 / 29761 ≈ 229.02, so 229 samples.
    return std::max (1, static_cast<int> (std::lround (static_cast<double> (rate) * reference
                                                       / static_cast<double> (PlateReverb::referenceRate))));
}

/** The sample `delay` behind the write index. Every delay and tap here is shorter than its line
    (the buffer sizes are chosen so), so one conditional wrap does instead of a division. */
inline float behind (const DelayLine& line, int delay) noexcept
{
    assert (delay >= 0 && delay <= line.size());
    return line.buf[static_cast<size_t> (wrapIntoRing (line.writeIndex - delay, line.size()))];
}

/** A Schroeder all-pass step: writes the line's new input and returns the stage's output. */
float allPass (DelayLine& line, float delayed, float input, float coefficient) noexcept
{
    // Feedback and feedforward use the same coefficient with opposite signs, which gives the stage
    // a flat magnitude response.
    const float v = input + coefficient * delayed;
    line.write (v);
    return delayed - coefficient * v;
}

float diffuse (DelayLine& line, int length, float input, float coefficient) noexcept
{
    // Reads `length` samples behind the write index, then lets allPass write the new input.
    return allPass (line, behind (line, length), input, coefficient);
}
} // namespace

void PlateReverb::TankHalf::prepare (float rate, int modulatedReference, int firstReference,
                                     int diffuserReference, int diffuserBufferReference, int secondReference)
{
    modulatedLength = scaled (modulatedReference, rate);
    firstLength = scaled (firstReference, rate);
    diffuserLength = scaled (diffuserReference, rate);
    secondLength = scaled (secondReference, rate);

    // The all-pass leaves room for the modulation either way.
    modulatedAllPass.reset (modulatedLength + scaled (32, rate) + 8);
    firstDelay.reset (firstLength + 6);
    diffuser.reset (scaled (diffuserBufferReference, rate) + 6);
    secondDelay.reset (secondLength + 6);
}

void PlateReverb::TankHalf::clear() noexcept
{
    for (auto* line : { &modulatedAllPass, &firstDelay, &diffuser, &secondDelay })
        line->clear();
    damped = 0.0f;
    out = 0.0f;
}

void PlateReverb::TankHalf::run (float input, float modulation, float decay, float damp) noexcept
{
    // A fractional read at the nominal length plus the LFO offset, which lies within ±excursion;
    // the buffer above leaves room for it.
    const float delayed = modulatedAllPass.readFractional (static_cast<float> (modulatedLength) + modulation);
    firstDelay.write (allPass (modulatedAllPass, delayed, input, modulatedDiffusion));

    followTowards (damped, behind (firstDelay, firstLength), damp);

    // Decay scales the signal here, and process scales this half's out by decay again when feeding
    // the other half, so each pass through a half is scaled twice.
    secondDelay.write (diffuse (diffuser, diffuserLength, decay * damped, decayDiffusion));
    out = behind (secondDelay, secondLength);
}

float PlateReverb::outputFromTaps (const TankHalf& own, const TankHalf& other,
                                   const std::array<int, tapCount>& taps) noexcept
{
    // The right channel uses the same sum with the halves swapped and the right tap table.
    return behind (own.firstDelay, taps[0]) + behind (own.firstDelay, taps[1]) - behind (own.diffuser, taps[2])
         + behind (own.secondDelay, taps[3]) - behind (other.firstDelay, taps[4])
         - behind (other.diffuser, taps[5]) - behind (other.secondDelay, taps[6]);
}

void PlateReverb::prepare (float rate)
{
    sampleRate = rate;

    for (size_t i = 0; i < inputDiffusers.size(); ++i)
    {
        diffuserLengths[i] = scaled (inputDiffuserReferences[i], rate);
        inputDiffusers[i].reset (diffuserLengths[i] + 6);
    }

    // 12 ms at this rate, inside the 100 ms line allocated below.
    predelayLength = static_cast<int> (0.012f * rate);
    predelay.reset (static_cast<int> (0.1f * rate) + 4);

    // The left diffuser is sized for the output tap that reads 1913 reference samples into it.
    left.prepare (rate, 672, 4453, 1800, 2000, 3720);
    // The right half's diffuser taps (1228 and 335 reference samples) fit its 2656-sample buffer.
    right.prepare (rate, 908, 4217, 2656, 2656, 3163);

    for (int i = 0; i < tapCount; ++i)
    {
        leftTapLengths[static_cast<size_t> (i)] = scaled (leftTapReferences[static_cast<size_t> (i)], rate);
        rightTapLengths[static_cast<size_t> (i)] = scaled (rightTapReferences[static_cast<size_t> (i)], rate);
    }

    // 16 reference samples: at 48000 Hz, 16 * 48000 / 29761 ≈ 25.8, rounded to 26.
    excursion = static_cast<float> (scaled (16, rate));
    // The phase gains 1/rate per sample, so it completes one cycle per second.
    lfoIncrement = 1.0f / rate;
}

void PlateReverb::process (float* wetL, float* wetR, int n, float size, float damping, float mix) noexcept
{
    // Size 0..1 maps to decay 0.45..0.95.
    const float decay = 0.45f + 0.5f * clampFinite (size, 0.0f, 1.0f);
    // Damping 0..1 maps to damp 0.95 down to 0.2.
    const float damp = 0.95f - 0.75f * clampFinite (damping, 0.0f, 1.0f); // more Damping, darker tail

    // If prepare has not yet sized the predelay, the buffers are left untouched.
    if (n < 1 || predelay.size() == 0)
        return;

    const float gain = outputGain * mix;

    for (int k = 0; k < n; ++k)
    {
        predelay.write ((wetL[k] + wetR[k]) * 0.5f);
        followTowards (bandwidth, behind (predelay, predelayLength), bandwidthCoefficient);

        float tankInput = bandwidth;
        for (size_t i = 0; i < inputDiffusers.size(); ++i)
            tankInput = diffuse (inputDiffusers[i], diffuserLengths[i], tankInput, inputDiffusion[i]);

        // A slow 1 Hz wobble, opposite in the two halves, keeps the tail from ringing metallic.
        lfoPhase += lfoIncrement;
        // Wrapping keeps the phase in 0..1, so its float precision does not erode as time passes.
        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        const float modulation = std::sin (2.0f * pi * lfoPhase) * excursion;

        // The left half runs first and takes right.out from the previous sample; the right half
        // then takes the left output just computed.
        left.run (tankInput + decay * right.out, modulation, decay, damp);
        right.run (tankInput + decay * left.out, -modulation, decay, damp);

        wetL[k] += outputFromTaps (left, right, leftTapLengths) * gain;
        wetR[k] += outputFromTaps (right, left, rightTapLengths) * gain;
    }
}

void PlateReverb::clear() noexcept
{
    for (auto& line : inputDiffusers)
        line.clear();
    predelay.clear();
    left.clear();
    right.clear();
    bandwidth = 0.0f;
}

std::array<int, 12> PlateReverb::delayLengths() const noexcept
{
    return { diffuserLengths[0], diffuserLengths[1], diffuserLengths[2], diffuserLengths[3],
             left.modulatedLength, left.firstLength, left.diffuserLength, left.secondLength,
             right.modulatedLength, right.firstLength, right.diffuserLength, right.secondLength };
}

} // namespace nimbra
