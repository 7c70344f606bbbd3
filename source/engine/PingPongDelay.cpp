#include "PingPongDelay.h"

#include <algorithm>
#include <cmath>

namespace nimbra
{

namespace
{
/** One pass through a line's loop: darker, thinner, and softly saturated at +-1.25.
    The 0.8 before the clipper and the 1.25 after it cancel for small signals. */
float loopStage (OnePole& lowPass, OnePole& highPass, float x) noexcept
{
    return 1.25f * softClip (0.8f * highPass.highPass (lowPass.lowPass (x)));
}
} // namespace

void PingPongDelay::prepare (float rate)
{
    sampleRate = rate;
    lineA.reset (static_cast<int> (4.1f * rate) + 4);
    lineB.reset (static_cast<int> (4.1f * rate) + 4);
    currentDelay = 0.375 * static_cast<double> (rate);
    smoothing = std::exp (-1.0f / std::max (0.08f * rate, 1.0f)); // 80 ms glide
}

void PingPongDelay::discardNonFiniteState (double targetDelay) noexcept
{
    // The engine's recovery keeps these, so one bad value would otherwise silence or bias the
    // echoes for good: restart the glide at the target and empty a poisoned filter.
    if (! std::isfinite (currentDelay))
        currentDelay = targetDelay;

    for (auto* filter : { &lowPassA, &lowPassB, &highPassA, &highPassB })
        if (isNonFinite (filter->s))
            filter->s = 0.0f;
}

void PingPongDelay::process (float* wetL, float* wetR, int n, float seconds, float feedback, float mix) noexcept
{
    const float rate = sampleRate;
    lowPassA.g = lowPassB.g = onePoleCoefficient (std::min (0.45f * rate, 5000.0f), rate);
    highPassA.g = highPassB.g = onePoleCoefficient (std::min (0.45f * rate, 90.0f), rate);

    if (n < 1 || lineA.size() == 0 || lineB.size() == 0)
        return;

    const double target = clampFinite (rate * seconds, 4.0f, 4.0f * rate);
    const float repeat = clampFinite (feedback, 0.0f, 0.95f);
    discardNonFiniteState (target);

    for (int k = 0; k < n; ++k)
    {
        // Gliding to a new time bends the echoes' pitch, like a tape delay.
        glideTowards (currentDelay, target, static_cast<double> (smoothing));

        const float delaySamples = static_cast<float> (currentDelay);
        const float a = lineA.readFractional (delaySamples);
        const float b = lineB.readFractional (delaySamples);

        lineA.write (loopStage (lowPassA, highPassA, (wetL[k] + wetR[k]) * 0.5f + b * repeat));
        lineB.write (loopStage (lowPassB, highPassB, a * repeat));

        wetL[k] += a * mix;
        wetR[k] += b * mix;
    }
}

void PingPongDelay::clear() noexcept
{
    lineA.clear();
    lineB.clear();
}

} // namespace nimbra
