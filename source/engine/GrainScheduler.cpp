// When grains start, and with which length, pitch, direction, start, envelope, pan and level.

#include "Divisions.h"
#include "GrainEngine.h"
#include "RingWrap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nimbra
{

namespace
{
/** floor (beat / stepLength) as a 64-bit step number, saturating instead of overflowing. */
std::int64_t gridStep (double beat, double stepLength) noexcept
{
    constexpr double limit = 9.0e18;
    const double step = std::floor (beat / stepLength);
    return static_cast<std::int64_t> (clampFinite (step, -limit, limit));
}
} // namespace

std::uint32_t GrainEngine::nextRandom() noexcept
{
    std::uint32_t x = rngState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rngState = x;
    return x;
}

float GrainEngine::randomUnit() noexcept
{
    return static_cast<float> (nextRandom() >> 8) * (1.0f / 16777216.0f);
}

float GrainEngine::randomSigned() noexcept
{
    return static_cast<float> (static_cast<std::int32_t> (nextRandom())) * (1.0f / 2147483648.0f);
}

bool GrainEngine::schedulerFires (double beat, double intervalBase) noexcept
{
    if (settings.sync > 0)
    {
        const std::int64_t step = gridStep (beat, divisionLength (settings.sync));

        // The step current when the clock is first seen only arms the grid. Armed is a flag of
        // its own, not a sign of the step, so a count-in before beat 0 plays on the grid too.
        if (! syncArmed)
        {
            syncArmed = true;
            lastSyncStep = step;
            return false;
        }
        if (step == lastSyncStep)
            return false;

        lastSyncStep = step;
        if (! (randomUnit() < settings.chance))
            return false;
    }
    else
    {
        samplesToNextGrain -= 1.0;
        if (samplesToNextGrain > 0.0)
            return false;

        // Spread between an even pulse (0) and Poisson spacing (1); the overshoot carries over.
        const double r = clampFinite (static_cast<double> (settings.densityRand), 0.0, 1.0);
        const double u = std::max (static_cast<double> (randomUnit()), 1e-6);
        samplesToNextGrain += ((1.0 - r) - r * std::log (u)) * intervalBase;
        if (! std::isfinite (samplesToNextGrain))
            samplesToNextGrain = 0.0;
    }

    // Gate mode without a held note keeps time but starts nothing.
    return ! (settings.midiMode == 2 && heldCount <= 0);
}

void GrainEngine::spawnGrain (const ModulatedSettings& m, bool frozen, double bufferSamples) noexcept
{
    const int limit = std::clamp (settings.voices, 1, maxGrains);
    int activeCount = 0;
    Grain* slot = nullptr;
    for (auto& grain : grains)
    {
        if (grain.active)
            ++activeCount;
        else if (slot == nullptr)
            slot = &grain;
    }
    if (slot == nullptr || activeCount >= limit)
        return;

    Grain& g = *slot;
    const double rate = sampleRate;

    // Length: Size Random spreads it up to an octave either way.
    const float sizeMs = clampFinite (m.size * std::exp2 (randomSigned() * settings.sizeRand), 5.0f, 2000.0f);
    g.length = std::max (16, static_cast<int> (static_cast<double> (sizeMs) * 0.001 * rate));

    // Pitch in semitones: base, held MIDI note, random interval, octave jumps.
    float p = settings.fine * 0.01f + m.pitch;
    float velocityLevel = 1.0f;
    const int held = std::min (heldCount.load(), maxHeldNotes);
    if (settings.midiMode != 0 && held > 0)
    {
        const int j = std::min (static_cast<int> (randomUnit() * static_cast<float> (held)), held - 1);
        const HeldNote& note = heldNotes[static_cast<size_t> (j)];
        p += static_cast<float> (note.note - 60);
        velocityLevel = 0.35f + 0.65f * note.velocity;
    }
    if (settings.pitchRand > 0.0f)
        p += quantisePitch (randomSigned() * settings.pitchRand);
    else if (settings.quant != 0)
        p = std::round (p * 1000.0f) * 0.001f;

    if (randomUnit() < settings.shimmer)
        p += 12.0f;
    if (randomUnit() < settings.sub)
        p -= 12.0f;
    p = clampFinite (p, -48.0f, 48.0f);
    g.uiPitch = p;

    const double ratio = std::exp2 (static_cast<double> (p) / 12.0);
    g.reversed = randomUnit() < settings.reverse ? 1 : 0;
    g.increment = g.reversed ? -ratio : ratio;

    // Start: distance behind the record head, kept where the grain cannot run past recorded audio.
    double distance = (static_cast<double> (m.position) + static_cast<double> (randomSigned()) * m.spray - scanOffset) * rate;
    const double len = g.length;
    const double travel = len * ratio;
    const double lo = g.reversed ? 4.0 : std::max ((frozen ? travel : travel - len) + 4.0, 4.0);
    const double available = std::min (static_cast<double> (samplesWritten), bufferSamples);
    const double hi = std::max (g.reversed ? available - travel - 4.0 : available - 4.0, lo + 1.0);

    if (frozen && available > 1.0)
    {
        distance = std::fmod (distance, available);
        if (distance < 0.0)
            distance += available;
    }
    if (distance < lo)
        distance = 2.0 * lo - distance;
    distance = clampFinite (distance, lo, hi);
    g.readPos = wrapIntoRing (static_cast<double> (writeIndex.load()) - distance, static_cast<double> (ringSize.load()));

    // Envelope: the peak moves with Skew; each fade lasts at least 2 ms.
    g.envPeak = clampFinite (settings.skew * 0.45f + 0.5f, 0.05f, 0.95f);
    const float shortestFade = clampFinite (0.002f * sampleRate / static_cast<float> (g.length), 0.0f, 1.0f);
    g.fadeShare = clampFinite (settings.shape, shortestFade, 1.0f);

    // Equal-power pan: both gains 1 in the centre.
    const float spread = clampFinite (m.pan, 0.0f, 1.0f);
    const float pan = randomSigned() * spread;
    g.uiPan = pan;
    const float angle = (pan + 1.0f) * pi * 0.25f;
    g.gainL = std::sqrt (2.0f) * std::cos (angle);
    g.gainR = std::sqrt (2.0f) * std::sin (angle);
    g.width = clampFinite (settings.width, 0.0f, 2.0f);

    // Divide by the root of the mean overlap so dense clouds stay about as loud as sparse ones.
    const float overlap = atLeast (sizeMs * m.density * 0.001f, 1.0f);
    g.level = velocityLevel / std::sqrt (overlap) * (0.9f + 0.2f * randomUnit());

    g.age = 0;
    g.uiEnvLevel = 0.0f;
    g.active = 1;
}

void GrainEngine::removeNote (int note) noexcept
{
    const int count = std::clamp (heldCount.load(), 0, maxHeldNotes);
    const auto end = std::remove_if (heldNotes.begin(), heldNotes.begin() + count,
                                     [note] (const HeldNote& held) { return held.note == note; });
    heldCount = static_cast<int> (end - heldNotes.begin());
}

} // namespace nimbra
