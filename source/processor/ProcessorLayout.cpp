#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "ParamValueText.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& spec)
{
    const juce::ParameterID id { spec.id, 1 };

    if (spec.choices.isNotEmpty())
    {
        juce::StringArray choices;
        choices.addTokens (spec.choices, "|", "");
        return std::make_unique<juce::AudioParameterChoice> (id, spec.name, choices,
                                                             (int) (spec.defaultValue - spec.min));
    }

    // The table lives until static destruction, so the captured rows outlive every parameter.
    const auto* row = &spec;

    if (spec.steps > 0)
    {
        const auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction (
            [row] (int value, int) { return formatParamValue (*row, (float) value); });
        return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max,
                                                          (int) spec.defaultValue, attributes);
    }

    const auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [row] (float value, int) { return formatParamValue (*row, value); });
    return std::make_unique<juce::AudioParameterFloat> (
        id, spec.name, juce::NormalisableRange<float> (spec.min, spec.max, 0.0f, spec.skew),
        spec.defaultValue, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout NimbraProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : paramSpecs())
        layout.add (makeParameter (spec));
    return layout;
}
