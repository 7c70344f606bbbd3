#pragma once

// Drives the delay or the reverb the way the engine does (small blocks, in place) and looks at
// what it added to the wet signal.

#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nimbra::test
{

/** A single sample of `amplitude` on both channels, then silence. */
inline Stereo click (size_t length, float amplitude = 1.0f)
{
    Stereo s (static_cast<int> (length));
    s.left[0] = s.right[0] = amplitude;
    return s;
}

/** Runs `input` through the effect in engine-sized blocks and returns only what the effect added. */
template <typename Effect>
Stereo addedBy (Effect& effect, const Stereo& input, float first, float second, float mix)
{
    constexpr int blockSize = 64;
    Stereo wet = input;
    for (int start = 0; start < wet.size(); start += blockSize)
    {
        const int n = std::min (blockSize, wet.size() - start);
        effect.process (wet.left.data() + start, wet.right.data() + start, n, first, second, mix);
    }
    for (size_t i = 0; i < wet.left.size(); ++i)
    {
        wet.left[i] -= input.left[i];
        wet.right[i] -= input.right[i];
    }
    return wet;
}

/** True when every sample is exactly zero (a NaN is not). */
inline bool isSilent (const std::vector<float>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (float x) { return x == 0.0f; });
}

/** Index of the first sample whose magnitude exceeds `threshold`, or -1. */
inline long firstAbove (const std::vector<float>& signal, float threshold)
{
    const auto it = std::find_if (signal.begin(), signal.end(),
                                  [threshold] (float x) { return std::abs (x) > threshold; });
    return it == signal.end() ? -1 : static_cast<long> (it - signal.begin());
}

} // namespace nimbra::test
