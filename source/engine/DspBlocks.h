#pragma once

#include <cstdint>
#include <cstring>

namespace nimbra
{

inline constexpr float pi = 3.14159265358979323846f;

/** Rational approximation of tan, accurate for |x| up to about 0.45 pi. */
inline float padeTan (float x) noexcept
{
    const float x2 = x * x;
    return x * (135135.0f - x2 * (17325.0f - x2 * (378.0f - x2)))
         / (135135.0f - x2 * (62370.0f - x2 * (3150.0f - 28.0f * x2)));
}

/** Rational approximation of tanh; reaches 1 near +-4.97 and keeps growing past it. */
inline float padeTanh (float x) noexcept
{
    const float x2 = x * x;
    return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)))
         / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2)));
}

/** The soft clipper: clamping first keeps the output within +-1. NaN clamps to the lower bound. */
inline float softClip (float x) noexcept
{
    constexpr float limit = 4.97f;
    return padeTanh (x < limit ? (x > -limit ? x : -limit) : limit);
}

/** Clamp that maps NaN to the lower bound, so no bad value slips through to an index or a gain. */
template <typename T>
constexpr T clampFinite (T value, T low, T high) noexcept
{
    return value > low ? (value < high ? value : high) : low;
}

/** max (value, low), with NaN giving low. */
template <typename T>
constexpr T atLeast (T value, T low) noexcept
{
    return value > low ? value : low;
}

/** True for infinities and NaNs, judged by the exponent bits so no compiler flag can fold it away. */
inline bool isNonFinite (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u;
}

/** The value itself when finite, otherwise the fallback. */
inline float finiteOr (float x, float fallback) noexcept
{
    return isNonFinite (x) ? fallback : x;
}

/** One step of a one-pole glide: the distance from `state` to `target` shrinks to the share
    `keep` (0..1) of itself. The gain and mix smoothers and the delay time glide this way. */
template <typename T>
constexpr T glideTowards (T& state, T target, T keep) noexcept
{
    state = (state - target) * keep + target;
    return state;
}

/** One step of a one-pole follower: `state` covers the share `amount` (0..1) of its distance to
    `target`. The input level follower and the reverb's bandwidth and damping filters step this
    way; it rounds differently from glideTowards, so each keeps its own form. */
template <typename T>
constexpr T followTowards (T& state, T target, T amount) noexcept
{
    state += (target - state) * amount;
    return state;
}

/** Trapezoidal one-pole filter giving low-pass and high-pass outputs from one state. */
struct OnePole
{
    float g = 0.5f;
    float s = 0.0f;

    float lowPass (float x) noexcept
    {
        const float v = (x - s) * g;
        const float y = s + v;
        s = y + v;
        return y;
    }

    float highPass (float x) noexcept { return x - lowPass (x); }
};

/** Coefficient for a cutoff of `frequency` Hz at `sampleRate`; the caller keeps it below 0.45 * rate. */
inline float onePoleCoefficient (float frequency, float sampleRate) noexcept
{
    const float t = padeTan (pi * frequency / sampleRate);
    return t / (1.0f + t);
}

struct DcBlocker
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float pole = 0.9995f;

    float process (float x) noexcept
    {
        const float y = x - x1 + pole * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

} // namespace nimbra
