// The inner loop: every active grain reads the ring, shapes it and adds it to the sample's sum.
//
// Each step is a loop over all lanes without early exits, so it vectorises; lanes whose voice is
// idle are computed too and their results dropped. An idle lane always holds a position inside
// the ring, so reading for it is harmless.

#include "VoiceBank.h"

#include <algorithm>
#include <cstddef>

// Where the processor has them, the voice loops also run in 256-bit registers: eight lanes per
// step instead of four. The choice is made once, when the library loads.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
 #define NIMBRA_WIDE_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#else
 #define NIMBRA_WIDE_VECTORS
#endif

// The steps are inlined into render, so each of its versions vectorises them for its own registers.
#define NIMBRA_STEP inline __attribute__ ((always_inline))

namespace nimbra
{

namespace
{
/** Four-point, third-order Hermite (Catmull-Rom) interpolation between b and c. */
inline float hermite (float a, float b, float c, float d, float f) noexcept
{
    const float k1 = 0.5f * (c - a);
    const float k2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float k3 = 1.5f * (b - c) + 0.5f * (d - a);
    return ((k3 * f + k2) * f + k1) * f + b;
}
} // namespace

void VoiceBank::load (const Grains& grains) noexcept
{
    extent = 0;
    for (int slot = 0; slot < lanes; ++slot)
        load (slot, grains[static_cast<std::size_t> (slot)]);
}

void VoiceBank::load (int slot, const Grain& grain) noexcept
{
    const auto l = static_cast<std::size_t> (slot);
    readPos[l] = grain.readPos;
    increment[l] = grain.increment;
    age[l] = grain.age;
    length[l] = grain.length;
    active[l] = grain.active ? 1 : 0;
    level[l] = grain.level;
    gainL[l] = grain.gainL;
    gainR[l] = grain.gainR;
    width[l] = grain.width;
    envPeak[l] = grain.envPeak;
    fadeShare[l] = grain.fadeShare;
    envLevel[l] = grain.uiEnvLevel;
    if (grain.active)
        extent = std::max (extent, extentCovering (slot));
}

void VoiceBank::store (Grains& grains) const noexcept
{
    for (std::size_t l = 0; l < static_cast<std::size_t> (lanes); ++l)
    {
        Grain& grain = grains[l];
        grain.readPos = readPos[l];
        grain.age = age[l];
        grain.uiEnvLevel = envLevel[l];
        grain.active = static_cast<std::uint8_t> (active[l]);
    }
}

NIMBRA_WIDE_VECTORS void VoiceBank::render (const float* ringLeft, const float* ringRight, int ringSize, const float* window,
                        Grains& grains, float& sumL, float& sumR) noexcept
{
    locate (ringSize);
    gather (ringLeft, ringRight);
    shape();
    pan (window);

    // Added in slot order, as one voice after another would; an idle lane adds +0, which changes nothing.
    float left = 0.0f, right = 0.0f;
    for (std::size_t l = 0; l < extent; ++l)
    {
        left += outLeft[l];
        right += outRight[l];
    }
    sumL = left;
    sumR = right;

    if (advance (static_cast<double> (ringSize)))
        releaseEnded (grains);
}

NIMBRA_STEP void VoiceBank::locate (int ringSize) noexcept
{
    const int last = ringSize - 1;
    for (std::size_t l = 0; l < extent; ++l)
    {
        // Kept inside the ring even for a position that rounded up onto its end.
        int i = static_cast<int> (readPos[l]);
        i = i < 0 ? 0 : (i > last ? last : i);
        index[l] = i;
        fraction[l] = static_cast<float> (readPos[l] - i);
        before[l] = i > 0 ? i - 1 : last;
        const int next = i < last ? i + 1 : 0;
        after[l] = next;
        afterNext[l] = next < last ? next + 1 : 0;
    }
}

NIMBRA_STEP void VoiceBank::gather (const float* ringLeft, const float* ringRight) noexcept
{
    for (std::size_t l = 0; l < extent; ++l)
    {
        leftA[l] = ringLeft[before[l]];
        leftB[l] = ringLeft[index[l]];
        leftC[l] = ringLeft[after[l]];
        leftD[l] = ringLeft[afterNext[l]];
        rightA[l] = ringRight[before[l]];
        rightB[l] = ringRight[index[l]];
        rightC[l] = ringRight[after[l]];
        rightD[l] = ringRight[afterNext[l]];
    }
}

NIMBRA_STEP void VoiceBank::shape() noexcept
{
    for (std::size_t l = 0; l < extent; ++l)
    {
        const float f = fraction[l];
        const float x = hermite (leftA[l], leftB[l], leftC[l], leftD[l], f);
        const float y = hermite (rightA[l], rightB[l], rightC[l], rightD[l], f);
        mid[l] = (x + y) * 0.5f;
        side[l] = (x - y) * 0.5f * width[l];

        // Triangle from 0 to 1 at the peak and back; its outer fadeShare follows the half-Hann table.
        const float progress = static_cast<float> (age[l]) / static_cast<float> (length[l]);
        const float peak = envPeak[l];
        const float rising = progress / (peak < 0.0001f ? 0.0001f : peak);
        const float falling = (1.0f - progress) / (1.0f - peak < 0.0001f ? 0.0001f : 1.0f - peak);
        const float e = progress < peak ? rising : falling;
        const int j = static_cast<int> (e / fadeShare[l] * 1023.0f);
        tableIndex[l] = j < 0 ? 0 : (j > 1023 ? 1023 : j);
        shaped[l] = e < fadeShare[l] ? 1 : 0;
    }
}

NIMBRA_STEP void VoiceBank::pan (const float* window) noexcept
{
    for (std::size_t l = 0; l < extent; ++l)
        envLevel[l] = active[l] ? (shaped[l] ? window[tableIndex[l]] : 1.0f) * level[l] : envLevel[l];

    for (std::size_t l = 0; l < extent; ++l)
    {
        const float a = envLevel[l];
        const float left = (mid[l] + side[l]) * gainL[l] * a;
        const float right = (mid[l] - side[l]) * gainR[l] * a;
        outLeft[l] = active[l] ? left : 0.0f;
        outRight[l] = active[l] ? right : 0.0f;
    }
}

NIMBRA_STEP bool VoiceBank::advance (double ringLength) noexcept
{
    int anyEnded = 0;
    for (std::size_t l = 0; l < extent; ++l)
    {
        const int on = active[l];
        const double next = readPos[l] + increment[l];
        double wrappedUp = next + ringLength;
        wrappedUp = wrappedUp >= ringLength ? 0.0 : wrappedUp; // a tiny negative position rounds onto the end
        const double wrapped = next >= ringLength ? next - ringLength : (next < 0.0 ? wrappedUp : next);
        readPos[l] = on ? wrapped : readPos[l];

        const int newAge = age[l] + on;
        age[l] = newAge;
        const int stillOn = on & (newAge < length[l] ? 1 : 0);
        active[l] = stillOn;
        ended[l] = on & ~stillOn;
        anyEnded |= ended[l];
    }
    return anyEnded != 0;
}

void VoiceBank::releaseEnded (Grains& grains) noexcept
{
    std::size_t lastActive = 0;
    for (std::size_t l = 0; l < extent; ++l)
    {
        if (! ended[l])
            continue;
        Grain& grain = grains[l];
        grain.readPos = readPos[l];
        grain.age = age[l];
        grain.uiEnvLevel = envLevel[l];
        grain.active = 0;
    }

    for (std::size_t l = 0; l < extent; ++l)
        if (active[l])
            lastActive = l + 1;
    extent = extentCovering (static_cast<int> (lastActive) - 1);
}

} // namespace nimbra
