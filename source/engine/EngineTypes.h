#pragma once

#include "Relaxed.h"

#include <cstdint>

namespace nimbra
{

/** One modulator's settings. */
struct LfoSettings
{
    float rate = 0.2f;   // Hz, used while sync is 0
    float amount = 0.0f; // -1..1, negative inverts
    int sync = 0;        // divisionBeats index, 0 = free rate
    int shape = 0;       // 0 Sine, 1 Triangle, 2 Ramp, 3 Drift, 4 Step
    int target = 0;      // 0 Off, 1 Position, 2 Spray, 3 Size, 4 Density, 5 Pitch, 6 Pan, 7 Tone, 8 Mix, 9 Feedback
};

/** The parameter values for one block, in each parameter's own units.

    `buffer` and `freeze` are also read by the editor while the audio thread writes them.
*/
struct EngineSettings
{
    float mix = 0.5f;
    float inGain = 0.0f;  // dB
    float outGain = 0.0f; // dB
    Relaxed<float> buffer { 8.0f }; // seconds grains may start in
    float feedback = 0.0f;
    Relaxed<bool> freeze { false };
    float size = 120.0f; // ms
    float sizeRand = 0.2f;
    float density = 16.0f; // grains per second
    float densityRand = 0.5f;
    int sync = 0;
    float chance = 1.0f;
    float position = 0.3f; // seconds behind the record head
    float spray = 0.2f;    // seconds
    float scan = 0.0f;     // seconds per second
    float pitch = 0.0f;    // semitones
    float fine = 0.0f;     // cents
    float pitchRand = 0.0f;
    int quant = 0;
    float shimmer = 0.0f;
    float sub = 0.0f;
    float reverse = 0.0f;
    float shape = 0.6f;
    float skew = 0.0f;
    float pan = 0.5f;
    float width = 1.0f;
    float lowCut = 20.0f;    // Hz
    float highCut = 20000.0f; // Hz
    LfoSettings lfo[2];
    int delaySync = 0;
    float delayTime = 0.35f; // seconds
    float delayFeedback = 0.35f;
    float delayMix = 0.0f;
    float reverbSize = 0.6f;
    float reverbDamping = 0.4f;
    float reverbMix = 0.0f;
    float duck = 0.0f;
    int midiMode = 0; // 0 Off, 1 Pitch, 2 Gate
    int voices = 64;
};

/** The host's transport for one span. */
struct Transport
{
    double bpm = 120.0;
    double ppqPosition = 0.0; // quarter-note beats at the span's first sample
    bool isPlaying = false;
};

struct HeldNote
{
    int note = 0;
    float velocity = 0.0f; // 0..1
};

/** The ten settings the LFOs can move, as one sub-block sees them. */
struct ModulatedSettings
{
    float position = 0.0f;
    float spray = 0.0f;
    float size = 0.0f;
    float density = 0.0f;
    float pitch = 0.0f;
    float pan = 0.0f;
    float lowCut = 0.0f;
    float highCut = 0.0f;
    float mix = 0.0f;
    float feedback = 0.0f;
};

/** One grain voice. */
struct Grain
{
    std::uint8_t active = 0;
    std::uint8_t reversed = 0;
    double readPos = 0.0;   // ring position in samples, within [0, ringSize)
    double increment = 1.0; // read step per sample, negative when reversed
    int age = 0;
    int length = 1;
    float level = 1.0f;
    float gainL = 0.7f;
    float gainR = 0.7f;
    float width = 1.0f;
    float envPeak = 0.5f;
    float fadeShare = 1.0f;
    float uiEnvLevel = 0.0f;
    float uiPitch = 0.0f;
    float uiPan = 0.0f;
};

/** What the editor sees of one grain slot; each field is written and read on its own. */
struct GrainSnapshot
{
    Relaxed<float> progress;
    Relaxed<float> position; // behind the record head, in buffer lengths
    Relaxed<float> pitch;
    Relaxed<float> level;
    Relaxed<float> pan;
    Relaxed<std::uint8_t> active;
    Relaxed<std::uint8_t> reversed;
};

struct LfoState
{
    double phase = 0.0;
    float held = 0.0f;
    float driftFrom = 0.0f;
    float driftTo = 0.0f;
};

} // namespace nimbra
