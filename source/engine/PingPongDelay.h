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
    float currentDelay = 0.0f; // smoothed, samples
    float smoothing = 0.0f;
    float sampleRate = 48000.0f;

    /** Allocates both lines for 4.1 s at this rate. */
    void prepare (float rate);

    /** Adds the echoes to n samples of both buffers. */
    void process (float* wetL, float* wetR, int n, float seconds, float feedback, float mix) noexcept;

    /** Silences both lines, keeping filters, delay time and write positions. */
    void clear() noexcept;
};

} // namespace nimbra
