#include "PresetFormat.h"

#include <cmath>

float presetValue (const juce::var& document, const ParamSpec& spec)
{
    const auto* params = document.isObject() ? document["params"].getDynamicObject() : nullptr;
    if (params == nullptr || ! params->hasProperty (spec.id))
        return spec.defaultValue;

    const auto value = (double) params->getProperty (spec.id);
    if (! std::isfinite (value))
        return spec.defaultValue;

    return (float) juce::jlimit ((double) spec.min, (double) spec.max, value);
}

juce::String userPresetText (const juce::String& name, const std::vector<float>& values)
{
    const auto& specs = paramSpecs();
    jassert (values.size() == specs.size());

    juce::DynamicObject::Ptr params = new juce::DynamicObject();
    for (size_t i = 0; i < specs.size() && i < values.size(); ++i)
        if (! specs[i].notInPresets && std::abs (values[i] - specs[i].defaultValue) > 0.0001f)
            params->setProperty (specs[i].id, (double) values[i]);

    juce::DynamicObject::Ptr document = new juce::DynamicObject();
    document->setProperty ("name", name);
    document->setProperty ("category", "User");
    document->setProperty ("params", params.get());
    return juce::JSON::toString (document.get());
}
