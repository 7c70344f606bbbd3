#include "PresetFormat.h"

#include "NumberText.h"

#include <cmath>
#include <unordered_set>

namespace
{
/** A listed value as juce::var converts it (true as 1, a numeric string as its number, anything
    else as 0), except that a string is read by leadingNumber: a preset file comes from outside, and
    JUCE's own text-to-number step can overflow on a long exponent. */
double listedNumber (const juce::var& value)
{
    if (value.isString())
        return leadingNumber (value.toString().toStdString()).value_or (0.0);
    return static_cast<double> (value);
}
} // namespace

float presetValue (const juce::var& document, const ParamSpec& definition)
{
    const auto* params = document.isObject() ? document["params"].getDynamicObject() : nullptr;
    if (params == nullptr || ! params->hasProperty (definition.id))
        return definition.defaultValue;

    const auto value = listedNumber (params->getProperty (definition.id));
    if (! std::isfinite (value))
        return definition.defaultValue;

    return (float) juce::jlimit ((double) definition.min, (double) definition.max, value);
}

juce::String presetNameIn (const juce::var& document, const juce::String& fallback)
{
    const auto& name = document["name"];
    return name.isString() && name.toString().trim().isNotEmpty() ? name.toString() : fallback;
}

bool isUsedByPresets (const std::vector<std::string>& keys)
{
    // Asked for every key of every user file: a set of plain strings, not the table's juce::Strings.
    static const auto presetParameterIds = []
    {
        std::unordered_set<std::string> ids;
        for (const auto& definition : paramSpecs())
            if (! definition.notInPresets)
                ids.insert (definition.id.toStdString());
        return ids;
    }();

    if (keys.size() == 1)
        return keys[0] == "name" || keys[0] == "category" || keys[0] == "params";
    return keys.size() == 2 && keys[0] == "params" && presetParameterIds.count (keys[1]) != 0;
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
