#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "ParamValueText.h"

namespace
{
/** A whole-number parameter that says so: JUCE's VST3 wrapper gives a step count only to parameters
    that report themselves discrete, and hosts then draw the steps instead of a continuous control. */
class DiscreteIntParameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& definition)
{
    const juce::ParameterID id { definition.id, 1 };

    if (definition.choices.isNotEmpty())
    {
        juce::StringArray choices;
        choices.addTokens (definition.choices, "|", "");
        return std::make_unique<juce::AudioParameterChoice> (id, definition.name, choices,
                                                             (int) (definition.defaultValue - definition.min));
    }

    // The table lives until static destruction, so the captured rows outlive every parameter.
    const auto* row = &definition;

    if (definition.steps > 0)
    {
        const auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction (
            [row] (int value, int) { return formatParamValue (*row, (float) value); });
        return std::make_unique<DiscreteIntParameter> (id, definition.name, (int) definition.min, (int) definition.max,
                                                       (int) definition.defaultValue, attributes);
    }

    const auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [row] (float value, int) { return formatParamValue (*row, value); });
    return std::make_unique<juce::AudioParameterFloat> (
        id, definition.name, juce::NormalisableRange<float> (definition.min, definition.max, 0.0f, definition.skew),
        definition.defaultValue, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout NimbraProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& definition : paramSpecs())
        layout.add (makeParameter (definition));
    return layout;
}
