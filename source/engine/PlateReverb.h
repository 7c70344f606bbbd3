#pragma once

#include "DelayLine.h"

#include <array>

namespace nimbra
{

/** A figure-of-eight plate reverberator (after Dattorro, 1997) adding its tail to the wet buffers.

    A band-limiting filter and four all-pass diffusers feed a tank of two cross-coupled halves;
    fourteen taps inside the tank make the stereo output. Every length is given at 29761 Hz and
    scaled to the running rate.
*/
class PlateReverb
{
public:
    static constexpr float referenceRate = 29761.0f;
    static constexpr int tapCount = 7;

    /** Allocates and sizes every line for this rate. */
    void prepare (float rate);

    /** Adds the reverberation to n samples of both buffers. Size and damping are taken within 0..1. */
    void process (float* wetL, float* wetR, int n, float size, float damping, float mix) noexcept;

    /** Silences the lines and the recursive states, keeping write positions and the modulation phase. */
    void clear() noexcept;

    /** Delays in samples: the four diffusers, then each tank half's all-pass, first delay, diffuser
        and second delay, left half first. */
    std::array<int, 12> delayLengths() const noexcept;
    const std::array<int, tapCount>& leftTaps() const noexcept { return leftTapLengths; }
    const std::array<int, tapCount>& rightTaps() const noexcept { return rightTapLengths; }
    float modulationExcursion() const noexcept { return excursion; }

private:
    /** One half of the tank: modulated all-pass, delay, damping, all-pass, delay. */
    struct TankHalf
    {
        DelayLine modulatedAllPass, firstDelay, diffuser, secondDelay;
        int modulatedLength = 1, firstLength = 1, diffuserLength = 1, secondLength = 1;
        float damped = 0.0f; // the damping low-pass's state
        float out = 0.0f;    // the half's output, fed to the other half

        void prepare (float rate, int modulatedReference, int firstReference, int diffuserReference,
                      int diffuserBufferReference, int secondReference);
        void clear() noexcept;
        void run (float input, float modulation, float decay, float damp) noexcept;
    };

    static float outputFromTaps (const TankHalf& own, const TankHalf& other,
                                 const std::array<int, tapCount>& taps) noexcept;

    std::array<DelayLine, 4> inputDiffusers;
    DelayLine predelay;
    TankHalf left, right;

    std::array<int, 4> diffuserLengths {};
    int predelayLength = 0;
    std::array<int, tapCount> leftTapLengths {}, rightTapLengths {};

    float sampleRate = 48000.0f;
    float excursion = 16.0f; // modulation depth, samples
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;
    float bandwidth = 0.0f; // the input low-pass's state
};

} // namespace nimbra
