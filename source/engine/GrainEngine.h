#pragma once

#include "DspBlocks.h"
#include "EngineTypes.h"
#include "PingPongDelay.h"
#include "PlateReverb.h"
#include "Relaxed.h"
#include "VoiceBank.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace nimbra
{

/** The granular core: records its input into a 16-second ring and plays up to 128 grains from it.

    The processor writes `settings`, the held notes, the pedal flag and the scheduler countdown
    between spans on the audio thread; the editor reads the members marked Relaxed from the
    message thread. Nothing here locks, throws or allocates after prepare (unless a span is
    longer than the block size announced to prepare).
*/
class GrainEngine
{
public:
    static constexpr int maxGrains = 128;
    static constexpr int maxHeldNotes = 16;
    static constexpr int overviewBins = 512;
    static constexpr int windowSize = 1024;
    static constexpr int subBlockSize = 32;
    /** Beyond these, prepare sizes as if given them: the buffers must stay countable in an int. */
    static constexpr double highestSampleRate = 768000.0;
    static constexpr int longestPreparedSpan = 65536;

    GrainEngine() = default;

    /** Sizes everything for a sample rate and the largest span to come; allocates. A rate that is
        not finite or below 1 kHz runs at 48 kHz. */
    void prepare (double sampleRate, int maxBlock);

    /** Turns one span of input into output. The output may alias the input. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int n, const Transport& transport) noexcept;

    /** Forgets every held entry of this note, keeping the others in order. */
    void removeNote (int note) noexcept;

    /** Snaps a random interval in semitones to the current Pitch Scale. */
    float quantisePitch (float x) const noexcept;

    /** Moves the LFOs on by `seconds` and returns the settings they modulate. */
    ModulatedSettings applyModulation (double bpm, float seconds) noexcept;

    /** Starts one grain in a free slot, or does nothing when the voice limit is reached. */
    void spawnGrain (const ModulatedSettings& m, bool frozen, double bufferSamples) noexcept;

    float randomUnit() noexcept;
    float randomSigned() noexcept;

    // ---- per-block values, written by the processor
    EngineSettings settings;

    // ---- read by the editor
    std::array<GrainSnapshot, maxGrains> snapshot {};
    Relaxed<int> activeGrains { 0 };
    std::array<Relaxed<float>, overviewBins> overview {};

    std::array<float, windowSize> windowTable {};
    float sampleRate = 48000.0f;
    Relaxed<int> ringSize { 1 };
    Relaxed<int> writeIndex { 0 };
    std::int64_t samplesWritten = 0;

    std::vector<float> ringLeft, ringRight;
    std::vector<float> wetLeft, wetRight;
    std::vector<float> dryLeft, dryRight;

    std::array<Grain, maxGrains> grains {};
    LfoState lfoState[2] {};

    // ---- MIDI, written by the processor
    std::array<HeldNote, maxHeldNotes> heldNotes {};
    Relaxed<int> heldCount { 0 };
    Relaxed<bool> sustainHeld { false };
    double samplesToNextGrain = 0.0;

    double scanOffset = 0.0;
    double freeClock = 0.0;
    std::int64_t lastSyncStep = -1;
    bool syncArmed = false; // the grid has seen its first step since prepare
    float mixTarget = 0.5f;
    float inputEnvelope = 0.0f;
    float envAttack = 0.01f;
    float envRelease = 0.0005f;
    float overviewPeak = 0.0f;
    int overviewCount = 0;
    std::uint32_t rngState = ('v' << 24) | ('e' << 16) | ('s' << 8) | 'k';

    float mixSmoothed = 0.0f, mixSmoothing = 0.0f;
    float inGainSmoothed = 0.0f, inGainSmoothing = 0.0f;
    float outGainSmoothed = 0.0f, outGainSmoothing = 0.0f;

    OnePole lowCutLeft, lowCutRight, highCutLeft, highCutRight;
    DcBlocker dcLeft, dcRight;

    PingPongDelay delay;
    PlateReverb reverb;

    VoiceBank voices; // plays `grains`; holds no state of theirs

private:
    std::uint32_t nextRandom() noexcept; // one xorshift step

    /** The Buffer setting as every reader uses it: 0.5 to 16 seconds, a bad value counting as 0.5. */
    float bufferSeconds() const noexcept { return clampFinite (settings.buffer.load(), 0.5f, 16.0f); }
    void processSubBlock (int start, int count, double subStartBeat, double beatsPerSample,
                          bool frozen, float inTarget, const ModulatedSettings& m) noexcept;
    /** One sample's step of the scheduler: true when a grain should start at that sample. */
    bool schedulerFires (double beat, double intervalBase) noexcept;
    /** Plays the grains for the work-buffer samples [begin, end) of one sub-block, filters them and records. */
    void playGrains (int begin, int end, bool frozen, float feedback) noexcept;
    void recordSample (int k, float feedback) noexcept;
    void record (float left, float right) noexcept; // one sample at the head, which moves on
    void updateOverview (int index) noexcept;
    void applyEffects (int n, double bpm) noexcept;
    void mixOutput (float* outL, float* outR, int n, float outTarget) noexcept;
    void recoverIfBlownUp (float* outL, float* outR, int n) noexcept;
    void publishSnapshot() noexcept;
    void ensureWorkBuffers (int n);
};

} // namespace nimbra
