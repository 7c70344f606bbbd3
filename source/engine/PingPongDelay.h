#pragma once

#include "DelayLine.h"
#include "DspBlocks.h"

namespace nimbra
{

/** Stereo echoes of the wet signal: the first repeat on the left, the next on the right, and so on. */
struct PingPongDelay
{
    DelayLine lineA; // fed with the input and line B's repeats; the left echo
    DelayLine lineB; // fed with line A's output; the right echo
    OnePole lowPassA, lowPassB, highPassA, highPassB;
    // Smoothed, samples. Double, like every read position: a single-precision glide stalls once
    // each step falls under half a unit in the last place, up to 30 samples short of a 4 s delay.
    double currentDelay = 0.0;
    float smoothing = 0.0f;
    float sampleRate = 48000.0f;

    /** Allocates both lines for 4.1 s at this rate and starts the delay at 0.375 s. */
    void prepare (float rate);

    /** Adds the echoes to n samples of both buffers. `seconds` is held to 4 samples .. 4 s and
        `feedback` to 0..0.95; a non-finite value of either counts as its lower bound. */
    void process (float* wetL, float* wetR, int n, float seconds, float feedback, float mix) noexcept;

    /** Silences both lines, keeping filters, delay time and write positions. */
    void clear() noexcept;

private:
    void discardNonFiniteState (double targetDelay) noexcept;
};

} // namespace nimbra
