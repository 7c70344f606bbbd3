#pragma once

#include "DelayLine.h"

namespace nimbra
{

/** A figure-of-eight plate reverberator adding its tail to the wet buffers. */
class PlateReverb
{
public:
    /** Allocates and sizes every line for this rate. */
    void prepare (float rate);

    /** Adds the reverberation to n samples of both buffers. */
    void process (float* wetL, float* wetR, int n, float size, float damping, float mix) noexcept;

    /** Silences the lines and the recursive states, keeping write positions and the modulation phase. */
    void clear() noexcept;
};

} // namespace nimbra
