/*
 * Copies one block's plain parameter values, held in table order, into the engine's settings.
 * makeParamIndices resolves every ID to its table row once, while the module's statics are
 * initialised, and applyParameters then reads through those indices without building any strings.
 * Choice and integer rows arrive as floats and are rounded to ints, and Freeze becomes a bool. The
 * processor calls applyParameters from copyParameters after it has loaded every raw value into its
 * block array.
 */
#include "ParameterHandOver.h"
#include "ParamSpecs.h"

#include <cmath>

namespace
{
// Looked up while the module loads, so the audio thread never builds strings or scans the table.
const ParamIndices cachedIndices = makeParamIndices();

// lroundf rounds halves away from zero, so a value of 2.5 picks choice 3 and 1.49 picks choice 1.
int rounded (float value) noexcept
{
    return (int) std::lroundf (value);
}
} // namespace

ParamIndices makeParamIndices()
{
    // Value-initialised, so any field that is not set stays 0.
    ParamIndices indices {};
    // Each ID has to match a row in buildParamSpecs exactly; paramIndex returns -1 for one that
    // does not.
    indices.size = paramIndex ("size");
    indices.sizeRand = paramIndex ("size_rand");
    indices.density = paramIndex ("density");
    indices.densityRand = paramIndex ("density_rand");
    indices.sync = paramIndex ("sync");
    indices.chance = paramIndex ("chance");
    indices.voices = paramIndex ("voices");
    indices.buffer = paramIndex ("buffer");
    indices.freeze = paramIndex ("freeze");
    indices.position = paramIndex ("position");
    indices.spray = paramIndex ("spray");
    indices.scan = paramIndex ("scan");
    indices.pitch = paramIndex ("pitch");
    indices.fine = paramIndex ("fine");
    indices.pitchRand = paramIndex ("pitch_rand");
    indices.quant = paramIndex ("quant");
    indices.shimmer = paramIndex ("shimmer");
    indices.sub = paramIndex ("sub");
    indices.reverse = paramIndex ("reverse");
    indices.shape = paramIndex ("shape");
    indices.skew = paramIndex ("skew");
    indices.pan = paramIndex ("pan");
    indices.width = paramIndex ("width");
    indices.lowCut = paramIndex ("low_cut");
    indices.highCut = paramIndex ("high_cut");
    indices.feedback = paramIndex ("feedback");
    indices.mix = paramIndex ("mix");
    indices.inGain = paramIndex ("in_gain");
    indices.outGain = paramIndex ("out_gain");
    indices.duck = paramIndex ("duck");
    indices.delaySync = paramIndex ("delay_sync");
    indices.delayTime = paramIndex ("delay_time");
    indices.delayFeedback = paramIndex ("delay_fb");
    indices.delayMix = paramIndex ("delay_mix");
    indices.reverbSize = paramIndex ("rev_size");
    indices.reverbDamping = paramIndex ("rev_damp");
    indices.reverbMix = paramIndex ("rev_mix");
    indices.midiMode = paramIndex ("midi_mode");

    // Builds "lfo1_" and "lfo2_" the same way appendLfoRows does, and fills lfo[0] and lfo[1].
    for (int n = 1; n <= 2; ++n)
    {
        const auto prefix = "lfo" + juce::String (n) + "_";
        auto& lfo = indices.lfo[n - 1];
        lfo.rate = paramIndex (prefix + "rate");
        lfo.sync = paramIndex (prefix + "sync");
        lfo.shape = paramIndex (prefix + "shape");
        lfo.target = paramIndex (prefix + "target");
        lfo.amount = paramIndex (prefix + "amount");
    }
    return indices;
}

// values must hold one entry per table row, in table order; each of the 48 rows is read once.
void applyParameters (const float* values, nimbra::EngineSettings& settings)
{
    const auto& at = cachedIndices;

    settings.size = values[at.size];
    settings.sizeRand = values[at.sizeRand];
    settings.density = values[at.density];
    settings.densityRand = values[at.densityRand];
    // The division index, 0 to 10, in the table's choice order.
    settings.sync = rounded (values[at.sync]);
    settings.chance = values[at.chance];
    // Voices is an integer row, so 63.6 becomes 64 grains.
    settings.voices = rounded (values[at.voices]);
    settings.buffer = values[at.buffer];
    // Any value above the midpoint of the 0 to 1 choice range counts as On.
    settings.freeze = values[at.freeze] > 0.5f;
    settings.position = values[at.position];
    settings.spray = values[at.spray];
    settings.scan = values[at.scan];
    settings.pitch = values[at.pitch];
    settings.fine = values[at.fine];
    settings.pitchRand = values[at.pitchRand];
    settings.quant = rounded (values[at.quant]);
    settings.shimmer = values[at.shimmer];
    settings.sub = values[at.sub];
    settings.reverse = values[at.reverse];
    settings.shape = values[at.shape];
    settings.skew = values[at.skew];
    settings.pan = values[at.pan];
    settings.width = values[at.width];
    settings.lowCut = values[at.lowCut];
    settings.highCut = values[at.highCut];
    settings.feedback = values[at.feedback];
    settings.mix = values[at.mix];
    settings.inGain = values[at.inGain];
    settings.outGain = values[at.outGain];
    settings.duck = values[at.duck];

    // Each LFO's rate and amount pass through unchanged; its sync, shape and target become choice
    // indices.
    for (int i = 0; i < 2; ++i)
    {
        const auto& from = at.lfo[i];
        auto& lfo = settings.lfo[i];
        lfo.rate = values[from.rate];
        lfo.amount = values[from.amount];
        lfo.sync = rounded (values[from.sync]);
        lfo.shape = rounded (values[from.shape]);
        lfo.target = rounded (values[from.target]);
    }

    settings.delaySync = rounded (values[at.delaySync]);
    settings.delayTime = values[at.delayTime];
    settings.delayFeedback = values[at.delayFeedback];
    settings.delayMix = values[at.delayMix];
    settings.reverbSize = values[at.reverbSize];
    settings.reverbDamping = values[at.reverbDamping];
    settings.reverbMix = values[at.reverbMix];
    // Rounded to 0, 1 or 2 for Off, Pitch and Gate.
    settings.midiMode = rounded (values[at.midiMode]);
}
