#pragma once

#include "EngineTypes.h"

/** Table rows of every parameter, looked up once so the per-block copy never searches by ID. */
struct ParamIndices
{
    int size, sizeRand, density, densityRand, sync, chance, voices, buffer, freeze, position, spray,
        scan, pitch, fine, pitchRand, quant, shimmer, sub, reverse, shape, skew, pan, width, lowCut,
        highCut, feedback, mix, inGain, outGain, duck, delaySync, delayTime, delayFeedback, delayMix,
        reverbSize, reverbDamping, reverbMix, midiMode;

    struct Lfo
    {
        int rate, sync, shape, target, amount;
    };

    Lfo lfo[2];
};

ParamIndices makeParamIndices();

/** Copies one block's raw parameter values (one per table row, in row order) into the engine's settings.
    Runs on the audio thread: no allocation, no lock. */
void applyParameters (const float* values, nimbra::EngineSettings& settings);
