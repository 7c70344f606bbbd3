// The inner loop: every active grain reads the ring, shapes it and adds it to the sample's sum.

#include "GrainEngine.h"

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

void GrainEngine::renderVoices (float& outL, float& outR) noexcept
{
    // Accumulate in locals: summing through the references would go through memory on every grain.
    float sumL = 0.0f, sumR = 0.0f;
    const int n = ringSize;
    const double ringLength = n;
    const float* const left = ringLeft.data();
    const float* const right = ringRight.data();
    const float* const window = windowTable.data();

    for (auto& g : grains)
    {
        if (! g.active)
            continue;

        int i = static_cast<int> (g.readPos);
        if (i >= n) // a position rounded up onto the ring's end
            i = n - 1;
        const float f = static_cast<float> (g.readPos - i);

        float l, r;
        if (i >= 1 && i + 2 < n)
        {
            const float* const x = left + (i - 1);
            const float* const y = right + (i - 1);
            l = hermite (x[0], x[1], x[2], x[3], f);
            r = hermite (y[0], y[1], y[2], y[3], f);
        }
        else
        {
            // Near either end of the ring the neighbours wrap around.
            const int before = i > 0 ? i - 1 : n - 1;
            const int after = i + 1 < n ? i + 1 : 0;
            const int afterNext = after + 1 < n ? after + 1 : 0;
            l = hermite (left[before], left[i], left[after], left[afterNext], f);
            r = hermite (right[before], right[i], right[after], right[afterNext], f);
        }

        // Triangle from 0 to 1 at the peak and back; its outer fadeShare follows the half-Hann table.
        const float progress = static_cast<float> (g.age) / static_cast<float> (g.length);
        const float e = progress < g.envPeak ? progress / std::max (g.envPeak, 0.0001f)
                                             : (1.0f - progress) / std::max (1.0f - g.envPeak, 0.0001f);
        float w = 1.0f;
        if (e < g.fadeShare)
        {
            int j = static_cast<int> (e / g.fadeShare * 1023.0f);
            j = j < 0 ? 0 : (j > 1023 ? 1023 : j);
            w = window[j];
        }
        const float a = w * g.level;

        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f * g.width;
        sumL += (mid + side) * g.gainL * a;
        sumR += (mid - side) * g.gainR * a;

        double next = g.readPos + g.increment;
        if (next >= ringLength)
            next -= ringLength;
        else if (next < 0.0)
        {
            next += ringLength;
            if (next >= ringLength) // a tiny negative position rounds onto the end
                next = 0.0;
        }
        g.readPos = next;

        g.uiEnvLevel = a;
        if (++g.age >= g.length)
            g.active = 0;
    }

    outL = sumL;
    outR = sumR;
}

} // namespace nimbra
