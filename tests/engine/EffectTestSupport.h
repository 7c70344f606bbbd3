#pragma once

// Drives the delay or the reverb the way the engine does (small blocks, in place) and looks at
// what it added to the wet signal.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nimbra::test
{

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t length = 0) : left (length, 0.0f), right (length, 0.0f) {}
    size_t size() const noexcept { return left.size(); }
};

/** A single sample of `amplitude` on both channels, then silence. */
inline Stereo click (size_t length, float amplitude = 1.0f)
{
    Stereo s (length);
    s.left[0] = s.right[0] = amplitude;
    return s;
}

/** Uniform noise in -amplitude..amplitude, the same for a given seed. */
inline Stereo noise (size_t length, float amplitude, std::uint32_t seed = 1)
{
    Stereo s (length);
    const auto next = [&seed, amplitude] {
        seed = seed * 1664525u + 1013904223u;
        return amplitude * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    };
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

/** Runs `input` through the effect in engine-sized blocks and returns only what the effect added. */
template <typename Effect>
Stereo addedBy (Effect& effect, const Stereo& input, float first, float second, float mix)
{
    constexpr size_t blockSize = 64;
    Stereo wet = input;
    for (size_t start = 0; start < wet.size(); start += blockSize)
    {
        const int n = static_cast<int> (std::min (blockSize, wet.size() - start));
        effect.process (wet.left.data() + start, wet.right.data() + start, n, first, second, mix);
    }
    for (size_t i = 0; i < wet.size(); ++i)
    {
        wet.left[i] -= input.left[i];
        wet.right[i] -= input.right[i];
    }
    return wet;
}

inline float peak (const std::vector<float>& signal, size_t begin = 0, size_t end = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = begin; i < std::min (end, signal.size()); ++i)
        p = std::max (p, std::abs (signal[i]));
    return p;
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
