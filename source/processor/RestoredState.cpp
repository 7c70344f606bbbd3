/*
 * Turns a saved state block into a RestoredState that is ready to go live. readStateBlock parses
 * the bytes, and the block is refused if the root has another tag or if the program or any child's
 * value is written longer than longestStoredNumber. The parameters are indexed by paramID. Each
 * PARAM child that names an id not yet taken adds one child with its snapped value, or with the
 * default when it has no usable number. Parameters that no child names are then added with their
 * defaults, in parameter order, and every parameter given a default is listed in
 * returnedToDefault.
 */
#include "RestoredState.h"

#include "NumberText.h"
#include "StateBlockReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
const juce::String paramTag { "PARAM" };
const juce::String idKey { "id" };
const juce::String valueKey { "value" };

// Far beyond any preset list, far from where program arithmetic could overflow.
constexpr int lowestStoredProgram = -1;
constexpr int highestStoredProgram = 1 << 20;

std::optional<double> storedNumber (const juce::String* text)
{
    if (text == nullptr)
        return std::nullopt;
    return leadingNumber (text->toStdString());
}

/** The stored program index as an int that is safe to count with; junk becomes 0. */
int storedProgram (const juce::String* text)
{
    const auto value = storedNumber (text);
    if (! value || ! std::isfinite (*value))
        return 0;
    // The clamp comes before the cast, so the int conversion stays defined. A stored 1e9 becomes
    // 1048576, -5 becomes -1, and the cast truncates toward zero, so 2.9 becomes 2.
    return static_cast<int> (std::clamp (*value, static_cast<double> (lowestStoredProgram),
                                         static_cast<double> (highestStoredProgram)));
}

/** A stored value as the parameter's legal plain value, or nothing when it is no usable number. */
std::optional<float> legalValue (const juce::String* text, const juce::RangedAudioParameter& parameter)
{
    const auto value = storedNumber (text);
    // A finite double beyond float's range has no float to become, so a value such as 1e40 is
    // refused here rather than cast.
    if (! value || ! std::isfinite (*value) || std::abs (*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return parameter.getNormalisableRange().snapToLegalValue (static_cast<float> (*value));
}

bool holdsOverlongNumber (const StateDocument& document)
{
    const auto tooLong = [] (const juce::String* text)
    {
        // This counts UTF-8 bytes, not characters. One overlong value refuses the whole block, not
        // just that parameter.
        return text != nullptr && text->getNumBytesAsUTF8() > static_cast<size_t> (longestStoredNumber);
    };

    if (tooLong (document.root.attribute (programKey.toString())))
        return true;
    return std::any_of (document.children.begin(), document.children.end(),
                        [&] (const StateElement& child) { return tooLong (child.attribute (valueKey)); });
}

juce::ValueTree paramChild (const juce::RangedAudioParameter& parameter, float plainValue)
{
    juce::ValueTree child (paramTag);
    child.setProperty (idKey, parameter.paramID, nullptr);
    child.setProperty (valueKey, plainValue, nullptr);
    return child;
}
} // namespace

std::optional<RestoredState> restoredState (const void* data, int sizeInBytes, const juce::Identifier& type,
                                            const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    const auto document = readStateBlock (data, sizeInBytes);
    // Any of these three refusals leaves the processor's state untouched, because the caller
    // receives nothing.
    if (! document || document->root.tag != type.toString() || holdsOverlongNumber (*document))
        return std::nullopt;

    // For a repeated paramID, emplace keeps the first parameter and ignores the later ones.
    std::map<juce::String, juce::RangedAudioParameter*> byId;
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            byId.emplace (ranged->paramID, ranged);

    RestoredState restored;
    restored.tree = juce::ValueTree (type);
    const auto* name = document->root.attribute (presetNameKey.toString());
    restored.presetName = name != nullptr ? *name : juce::String ("Init");
    restored.program = storedProgram (document->root.attribute (programKey.toString()));

    const auto addParameter = [&restored] (juce::RangedAudioParameter& parameter, std::optional<float> value)
    {
        // The default is held normalised, so it is converted to a plain value to match the values
        // read from the block.
        const auto plainDefault = parameter.convertFrom0to1 (parameter.getDefaultValue());
        restored.tree.appendChild (paramChild (parameter, value.value_or (plainDefault)), nullptr);
        if (! value)
            restored.returnedToDefault.add (&parameter);
    };

    // The first child naming a parameter is its only one; anything else in the block is dropped.
    for (const auto& child : document->children)
    {
        const auto* id = child.attribute (idKey);
        if (child.tag != paramTag || id == nullptr)
            continue;

        const auto found = byId.find (*id);
        if (found == byId.end())
            continue;

        addParameter (*found->second, legalValue (child.attribute (valueKey), *found->second));
        // Erasing the id marks the parameter as taken. A later child naming the same id misses in
        // the map and is skipped.
        byId.erase (found);
    }

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // At this point byId holds only the parameters that no child claimed.
        if (ranged != nullptr && byId.count (ranged->paramID) != 0)
            addParameter (*ranged, std::nullopt);
    }
    return restored;
}
