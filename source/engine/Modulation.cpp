// The two LFOs: advanced once per sub-block and applied to a copy of the settings they move.

#include "Divisions.h"
#include "GrainEngine.h"

#include <cmath>

namespace nimbra
{

namespace
{
// These are matched against the integer shape and target settings by position: shapes 0 to 4,
// targets 0 to 9.
enum LfoShape { sine, triangle, ramp, drift, step };
enum LfoTarget { off, position, spray, size, density, pitch, pan, tone, mix, feedback };

// p is the phase in [0, 1). Triangle runs from -1 at 0 to 1 at 0.5, and ramp falls from 1 to -1.
// Drift eases from one random value to the next along a cosine, and step holds the value drawn at
// the last wrap. Unknown shapes play as sine.
float lfoValue (int shape, float p, const LfoState& state) noexcept
{
    switch (shape)
    {
        case triangle: return 1.0f - 4.0f * std::abs (p - 0.5f);
        case ramp:     return 1.0f - 2.0f * p;
        case drift:    return state.driftFrom + (state.driftTo - state.driftFrom) * (0.5f - 0.5f * std::cos (pi * p));
        case step:     return state.held;
        case sine:
        default:       return std::sin (2.0f * pi * p);
    }
}

void applyToTarget (int target, float a, float bufferSeconds, ModulatedSettings& out) noexcept
{
    switch (target)
    {
        case position: out.position += a * bufferSeconds * 0.5f; break;
        // The floor at 0 stops a strong negative swing from flipping the sign of spray.
        case spray:    out.spray *= atLeast (1.0f + a, 0.0f); break;
        case size:     out.size *= std::exp2 (2.0f * a); break;
        case density:  out.density *= std::exp2 (2.0f * a); break;
        case pitch:    out.pitch += 12.0f * a; break;
        case pan:      out.pan = clampFinite (out.pan + a, 0.0f, 1.0f); break;
        case tone:
            out.highCut *= std::exp2 (3.0f * a);
            out.lowCut *= std::exp2 (1.5f * a);
            break;
        case mix:      out.mix = clampFinite (out.mix + 0.5f * a, 0.0f, 1.0f); break;
        case feedback: out.feedback = clampFinite (out.feedback + 0.5f * a, 0.0f, 0.97f); break;
        case off:
        default:       break;
    }
}
} // namespace

ModulatedSettings GrainEngine::applyModulation (double bpm, float seconds) noexcept
{
    // The LFOs modulate a fresh copy on every call, so their offsets never build up in settings.
    ModulatedSettings out { settings.position, settings.spray, settings.size, settings.density, settings.pitch,
                            settings.pan, settings.lowCut, settings.highCut, settings.mix, settings.feedback };

    for (int index = 0; index < 2; ++index)
    {
        const LfoSettings& lfo = settings.lfo[index];
        LfoState& state = lfoState[index];

        // A synced LFO only takes its speed from the tempo: one cycle per division.
        const double rate = lfo.sync > 0 ? std::max (bpm, 1.0) / 60.0 / divisionLength (lfo.sync)
                                         : static_cast<double> (finiteOr (lfo.rate, 0.0f));
        state.phase += static_cast<double> (seconds) * rate;
        if (! std::isfinite (state.phase))
            state.phase = 0.0;

        if (state.phase >= 1.0)
        {
            // Only the fraction is kept, so a jump over several cycles draws new random values
            // only once.
            state.phase -= std::floor (state.phase);
            state.held = randomSigned();
            state.driftFrom = state.driftTo;
            state.driftTo = randomSigned();
        }

        const float a = finiteOr (lfo.amount, 0.0f) * lfoValue (lfo.shape, static_cast<float> (state.phase), state);
        applyToTarget (lfo.target, a, bufferSeconds(), out);
    }

    return out;
}

} // namespace nimbra
