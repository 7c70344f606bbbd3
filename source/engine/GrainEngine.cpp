/*
 * Runs the granular pipeline. prepare sizes the ring and work buffers and resets clocks, smoothers
 * and one-pole filter states. process cleans the input and cuts the span into 32-sample
 * sub-blocks. For each sub-block it advances the LFOs, runs the scheduler sample by sample, plays
 * the active grains into the wet buffers and records input, plus feedback, at the ring's head.
 * Delay and reverb then act on the whole wet span, mixOutput blends it with the gained dry input,
 * and a non-finite output wipes all audio state.
 */
#include "GrainEngine.h"

#include "Divisions.h"
#include "RingWrap.h"

#include <algorithm>
#include <cmath>

namespace nimbra
{

namespace
{
/** Decibels to linear gain; a non-finite level counts as 0 dB and extremes are bounded so the gain stays finite. */
float decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0f, clampFinite (finiteOr (decibels, 0.0f), -100.0f, 40.0f) * 0.05f);
}

/** A host tempo that can be divided by: at least 1 BPM, 120 when the host sends nonsense. */
double usableTempo (double bpm) noexcept
{
    // The max keeps later divisions by the beat rate positive; NaN and infinities both fall back
    // to 120.
    return std::isfinite (bpm) ? std::max (bpm, 1.0) : 120.0;
}
} // namespace

void GrainEngine::prepare (double newSampleRate, int maxBlock)
{
    // Very high rates are capped so that the ring length below still fits in an int.
    const double rate = std::isfinite (newSampleRate) && newSampleRate >= 1000.0
                            ? std::min (newSampleRate, highestSampleRate)
                            : 48000.0;
    sampleRate = static_cast<float> (rate);

    // The 8 extra samples sit beyond 16 seconds of audio: 768008 at 48 kHz, and 12288008 at the
    // 768 kHz cap.
    ringSize = 8 + static_cast<int> (16.0 * static_cast<double> (sampleRate));
    ringLeft.assign (static_cast<size_t> (ringSize.load()), 0.0f);
    ringRight.assign (static_cast<size_t> (ringSize.load()), 0.0f);

    writeIndex = 0;
    samplesWritten = 0;
    for (auto& grain : grains)
        grain.active = 0;

    // The buffers are sized for the announced block, kept within 32 to 65536, plus one sub-block.
    // For example, 512 gives 544 samples. Longer spans grow them later in ensureWorkBuffers.
    wetLeft.assign (static_cast<size_t> (std::clamp (maxBlock, subBlockSize, longestPreparedSpan) + subBlockSize), 0.0f);
    wetRight = wetLeft;
    dryLeft = wetLeft;
    dryRight = wetLeft;

    // Follower coefficients in the 1 - exp(-k / rate) form. The attack one is larger, so the level
    // rises much faster than it falls.
    envAttack = 1.0f - std::exp (-200.0f / sampleRate);
    envRelease = 1.0f - std::exp (-3.3333333f / sampleRate);

    delay.prepare (sampleRate);
    reverb.prepare (sampleRate);

    dcLeft.pole = dcRight.pole = std::exp (-157.079636f / sampleRate);

    for (auto* filter : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        filter->s = 0.0f;
    inputEnvelope = 0.0f;
    samplesToNextGrain = 0.0;
    scanOffset = 0.0;
    freeClock = 0.0;
    // -1 together with syncArmed false makes the first grid step seen only arm the sync scheduler
    // rather than fire it.
    lastSyncStep = -1;
    syncArmed = false;

    for (auto& lfo : lfoState)
    {
        lfo.phase = 0.0;
        lfo.held = 0.0f;
        lfo.driftFrom = 0.0f;
        // Giving each LFO a random drift target means the first drift cycle already moves.
        lfo.driftTo = randomSigned();
    }

    // Gives a per-sample factor exp(-1 / (0.03 · rate)), about 0.99931 at 48 kHz.
    const float smoothing = std::exp (-1.0f / std::max (0.03f * sampleRate, 1.0f));
    mixSmoothing = inGainSmoothing = outGainSmoothing = smoothing;
    // The smoothed values start at their current targets, so the first block does not glide up
    // from silence.
    mixSmoothed = finiteOr (settings.mix, 0.0f);
    inGainSmoothed = decibelsToGain (settings.inGain);
    outGainSmoothed = decibelsToGain (settings.outGain);

    for (auto& bin : overview)
        bin = 0.0f;

    // Rising half of a Hann curve: 0 at j = 0 and 1 at j = 1023. Grain fades read it.
    for (int j = 0; j < windowSize; ++j)
        windowTable[static_cast<size_t> (j)] = 0.5f - 0.5f * std::cos (static_cast<float> (j) * pi / 1023.0f);

    heldCount = 0;
}

void GrainEngine::ensureWorkBuffers (int n)
{
    // Buffers are only ever grown, never shrunk, so a short span after a long one costs nothing.
    if (static_cast<int> (wetLeft.size()) >= n)
        return;

    // Only a span longer than prepare announced gets here.
    for (auto* buffer : { &wetLeft, &wetRight, &dryLeft, &dryRight })
        buffer->resize (static_cast<size_t> (n), 0.0f);
}

void GrainEngine::process (const float* inL, const float* inR, float* outL, float* outR, int n,
                           const Transport& transport) noexcept
{
    // A negative count is treated as an empty span.
    n = std::max (n, 0);

    if (ringLeft.empty())
    {
        // Not prepared: nothing to record into, so stay silent.
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        return;
    }

    ensureWorkBuffers (n);

    // The sustain pedal freezes the ring just as the Freeze setting does: nothing is recorded
    // while either holds.
    const bool frozen = settings.freeze || sustainHeld;
    const double bpm = usableTempo (transport.bpm);
    // At 120 BPM and 48 kHz this is 2 / 48000, about 4.17e-5 beats per sample.
    const double beatsPerSample = bpm / 60.0 / static_cast<double> (sampleRate);
    const bool hostPositionUsable = transport.isPlaying && std::isfinite (transport.ppqPosition);
    // When the host is stopped or its position is bad, freeClock carries on from the end of the
    // previous span, so synced grids keep ticking.
    const double spanStartBeat = hostPositionUsable ? transport.ppqPosition : freeClock;
    freeClock = spanStartBeat + n * beatsPerSample;

    const float inTarget = decibelsToGain (settings.inGain);
    const float outTarget = decibelsToGain (settings.outGain);

    double subStartBeat = spanStartBeat;
    // A span of 100 samples runs as sub-blocks of 32, 32, 32 and 4.
    for (int start = 0; start < n; start += subBlockSize)
    {
        const int count = std::min (subBlockSize, n - start);
        // The LFOs advance once per sub-block, by that sub-block's length in seconds.
        const ModulatedSettings m = applyModulation (bpm, static_cast<float> (count) / sampleRate);

        // Gather this sub-block's input so the grains never see a bad sample.
        for (int k = start; k < start + count; ++k)
        {
            dryLeft[static_cast<size_t> (k)] = finiteOr (inL[k], 0.0f);
            dryRight[static_cast<size_t> (k)] = finiteOr (inR[k], 0.0f);
        }

        processSubBlock (start, count, subStartBeat, beatsPerSample, frozen, inTarget, m);

        subStartBeat += count * beatsPerSample;
        // Only the last sub-block's modulated mix reaches mixOutput, which glides towards it over
        // the whole span.
        mixTarget = m.mix;

        const double buffer = bufferSeconds();
        // The scan moves the read offset by scan × seconds. fmod folds it back within ±buffer and
        // keeps its sign.
        scanOffset += static_cast<double> (finiteOr (settings.scan, 0.0f)) * count / sampleRate;
        if (scanOffset > buffer || scanOffset < -buffer)
            scanOffset = std::fmod (scanOffset, buffer);
    }

    // Effects, mixing and the blow-up check need the whole wet span, so they run after every
    // sub-block is done.
    applyEffects (n, bpm);
    mixOutput (outL, outR, n, outTarget);
    recoverIfBlownUp (outL, outR, n);

    // The count is taken after the recovery step, so a wiped engine reports 0 grains.
    activeGrains = static_cast<int> (std::count_if (grains.begin(), grains.end(),
                                                    [] (const Grain& g) { return g.active != 0; }));
    publishSnapshot();
}

void GrainEngine::processSubBlock (int start, int count, double subStartBeat, double beatsPerSample,
                                   bool frozen, float inTarget, const ModulatedSettings& m) noexcept
{
    const float rate = sampleRate;
    const float lowCut = clampFinite (m.lowCut, 10.0f, 0.45f * rate);
    // The high cut is kept at least 5% above the low cut, so the band between them does not
    // collapse.
    const float highCut = clampFinite (m.highCut, 1.05f * lowCut, 0.45f * rate);
    const float lowCutG = onePoleCoefficient (clampFinite (lowCut, 1.0f, 0.45f * rate), rate);
    const float highCutG = onePoleCoefficient (clampFinite (highCut, 1.0f, 0.45f * rate), rate);
    lowCutLeft.g = lowCutRight.g = lowCutG;
    highCutLeft.g = highCutRight.g = highCutG;

    // This is the mean gap between grains in samples: rate / density. At 48 kHz and density 10 it
    // is 4800. The floor of 0.05 caps the gap at 20 seconds' worth.
    const double intervalBase = static_cast<double> (rate) / atLeast (static_cast<double> (m.density), 0.05);
    const double bufferSamples = static_cast<double> (bufferSeconds()) * rate;
    // Feedback is kept below 1 so recirculated audio decays.
    const float feedback = clampFinite (m.feedback, 0.0f, 0.97f);

    // Grains start at a sample of their own, so everything before it is played first: a spawn
    // then sees the slots, the record head and the recorded length as they are at its sample.
    int played = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (start + i);
        const float inGain = glideTowards (inGainSmoothed, inTarget, inGainSmoothing);
        dryLeft[k] *= inGain;
        dryRight[k] *= inGain;

        // When the scheduler fires, the samples before i are played first, then the grain is
        // spawned, so it starts exactly at sample i.
        if (schedulerFires (subStartBeat + i * beatsPerSample, intervalBase))
        {
            playGrains (start + played, start + i, frozen, feedback);
            played = i;
            spawnGrain (m, frozen, bufferSamples);
        }
    }
    // Plays the rest of the sub-block after the last spawn, or all of it when nothing fired.
    playGrains (start + played, start + count, frozen, feedback);
}

void GrainEngine::playGrains (int begin, int end, bool frozen, float feedback) noexcept
{
    if (begin >= end)
        return;

    // Without feedback the run records its input alone, so it can be recorded before the grains
    // play: then none has to wait for the head, unless one reads where the head is still to write.
    // (The feedback term would add a zero: at most it turns a recorded -0 into +0, which no grain
    // sum can show, as every sum starts from +0.)
    const int count = end - begin;
    const bool inputFirst = ! frozen && feedback == 0.0f
                            && VoiceBank::allBehindHead (grains, count, writeIndex, ringSize);
    if (inputFirst)
        for (int k = begin; k < end; ++k)
            record (dryLeft[static_cast<size_t> (k)], dryRight[static_cast<size_t> (k)]);

    const RingView ring { ringLeft.data(), ringRight.data(), ringSize, windowTable.data() };
    // The last flag is true exactly when recordSample writes inside the loop below, so the head
    // moves while the grains play.
    voices.startRun (grains, ring, count, writeIndex, ! frozen && ! inputFirst);

    for (int k = begin; k < end; ++k)
    {
        const auto at = static_cast<size_t> (k);
        float sumL = 0.0f, sumR = 0.0f;
        voices.sumAt (ring, k - begin, sumL, sumR);
        // Each grain sum passes the low cut as a high-pass, then the high cut as a low-pass.
        wetLeft[at] = highCutLeft.lowPass (lowCutLeft.highPass (sumL));
        wetRight[at] = highCutRight.lowPass (lowCutRight.highPass (sumR));

        if (inputFirst)
        {
            // The blockers follow the wet signal all the same, ready for when feedback returns.
            dcLeft.process (wetLeft[at]);
            dcRight.process (wetRight[at]);
        }
        else if (! frozen)
        {
            recordSample (k, feedback);
        }

        // The follower tracks the louder channel of the gained dry input. Ducking in mixOutput
        // reads it.
        const float level = std::max (std::abs (dryLeft[at]), std::abs (dryRight[at]));
        followTowards (inputEnvelope, level, level > inputEnvelope ? envAttack : envRelease);
    }
}

void GrainEngine::recordSample (int k, float feedback) noexcept
{
    const auto at = static_cast<size_t> (k);
    // The wet signal fed back here is taken before delay and reverb. It is DC-blocked and
    // soft-clipped before scaling, then added to the dry input.
    const float left = softClip (dcLeft.process (wetLeft[at])) * feedback + dryLeft[at];
    const float right = softClip (dcRight.process (wetRight[at])) * feedback + dryRight[at];
    record (left, right);
}

void GrainEngine::record (float left, float right) noexcept
{
    const int w = writeIndex;
    const auto index = static_cast<size_t> (w);
    ringLeft[index] = left;
    ringRight[index] = right;

    // The overview is updated before the head moves on, so it sees the index just written.
    updateOverview (w);

    writeIndex = wrapIntoRing (w + 1, ringSize.load());
    // This count only grows. spawnGrain caps it at the buffer length to find how much audio is
    // really recorded.
    ++samplesWritten;
}

void GrainEngine::applyEffects (int n, double bpm) noexcept
{
    // Synced time is seconds per beat × the division. For example, a division of 0.5 at 120 BPM
    // gives 0.25 s. Either time is capped at 4 s below.
    const double delaySeconds = settings.delaySync > 0 ? 60.0 / bpm * divisionLength (settings.delaySync)
                                                       : static_cast<double> (settings.delayTime);

    // A mix at or below 0.001 skips the effect entirely rather than running it at zero level.
    if (settings.delayMix > 0.001f)
        delay.process (wetLeft.data(), wetRight.data(), n, static_cast<float> (std::min (delaySeconds, 4.0)),
                       clampFinite (settings.delayFeedback, 0.0f, 0.95f), settings.delayMix);

    if (settings.reverbMix > 0.001f)
        reverb.process (wetLeft.data(), wetRight.data(), n, settings.reverbSize, settings.reverbDamping,
                        settings.reverbMix);
}

void GrainEngine::mixOutput (float* outL, float* outR, int n, float outTarget) noexcept
{
    const float mixTargetClamped = clampFinite (mixTarget, 0.0f, 1.0f);
    // Computed once per span from the follower's latest level. With duck 1, a level of 0.25 or
    // more silences the wet signal. A level of 0.1 with duck 0.5 gives 1 - 0.4 × 0.5 = 0.8.
    const float duckGain = 1.0f - clampFinite (4.0f * inputEnvelope, 0.0f, 1.0f) * clampFinite (settings.duck, 0.0f, 1.0f);

    for (int k = 0; k < n; ++k)
    {
        const auto at = static_cast<size_t> (k);
        const float wetShare = glideTowards (mixSmoothed, mixTargetClamped, mixSmoothing);
        const float gain = glideTowards (outGainSmoothed, outTarget, outGainSmoothing);
        // Ducking scales only the wet part. The output gain applies to the whole blend.
        outL[k] = (wetShare * wetLeft[at] * duckGain + (1.0f - wetShare) * dryLeft[at]) * gain;
        outR[k] = (wetShare * wetRight[at] * duckGain + (1.0f - wetShare) * dryRight[at]) * gain;
    }
}

void GrainEngine::recoverIfBlownUp (float* outL, float* outR, int n) noexcept
{
    float sum = 0.0f;
    // A NaN or infinity anywhere carries through to the sum. So do finite samples large enough
    // that their sum overflows.
    for (int k = 0; k < n; ++k)
        sum += outL[k] + outR[k];

    if (! isNonFinite (sum))
        return;

    std::fill (outL, outL + n, 0.0f);
    std::fill (outR, outR + n, 0.0f);
    // Both rings are cleared too, because grains would otherwise keep reading the bad samples
    // back.
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    for (auto& grain : grains)
        grain.active = 0;
    delay.clear();
    reverb.clear();
    for (auto* filter : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        filter->s = 0.0f;
    for (auto* blocker : { &dcLeft, &dcRight })
        blocker->x1 = blocker->y1 = 0.0f;

    // An overflowing input reaches these too; left alone, the follower would stay NaN and
    // Ducking never act again, and the horizon would hold peaks of a recording now wiped.
    inputEnvelope = 0.0f;
    overviewPeak = 0.0f;
    for (auto& bin : overview)
        bin = 0.0f;
}

} // namespace nimbra
