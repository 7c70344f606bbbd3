// Reading a parameter's value from a preset document and writing a user preset's text.
#include "PresetFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds one value per parameter at its default, in paramSpecs() order, which is the layout
// userPresetText reads its values in; tests change single entries through paramIndex.
std::vector<float> defaultValues()
{
    std::vector<float> values;
    for (const auto& definition : paramSpecs())
        values.push_back (definition.defaultValue);
    return values;
}

// Looks up a spec by id; the result of paramIndex is cast straight to an index, so every id passed
// here must exist in the table.
const ParamSpec& definition (const char* id)
{
    return paramSpecs()[(size_t) paramIndex (id)];
}

// One row of the table: a JSON document, the parameter to read from it, and the plain value
// presetValue must return.
struct ValueCase
{
    const char* document;
    const char* id;
    float expected;
};

// size: 5..2000, default 120; pitch: -24..24, default 0; mix's default is looked up below.
const ValueCase valueCases[] = {
    { R"({ "params": { "size": 180 } })", "size", 180.0f },
    { R"({ "params": { "size": 99999 } })", "size", 2000.0f },
    { R"({ "params": { "size": -1e300 } })", "size", 5.0f },
    { R"({ "params": { "pitch": -12.5 } })", "pitch", -12.5f },
    { R"({ "params": { "pitch": "7" } })", "pitch", 7.0f },
    { R"({ "params": { "pitch": true } })", "pitch", 1.0f },
    { R"({ "params": { "pitch": " +7 semitones" } })", "pitch", 7.0f },
    { R"({ "params": { "size": "5e4294967297" } })", "size", 5.0f }, // beyond a double: no number, so 0
    { R"({ "params": { "size": "words" } })", "size", 5.0f },
    { R"({ "params": { "size": "nan" } })", "size", 120.0f },
    { R"({ "params": { "size": "inf" } })", "size", 120.0f },
    { R"({ "params": { "size": "-inf" } })", "size", 120.0f },
    { R"({ "params": { "density": 3 } })", "size", 120.0f },
    { R"({ "params": [ 1, 2 ] })", "size", 120.0f },
    { R"({ "params": 5 })", "size", 120.0f },
    { R"({ "size": 300 })", "size", 120.0f },
    { R"([ { "params": { "size": 300 } } ])", "size", 120.0f },
};
} // namespace

TEST (PresetFormat, ValuesAreClampedAndFallBackToTheDefault)
{
    // The conversion that the fallback guards against: these strings become non-finite numbers.
    ASSERT_TRUE (std::isnan ((double) juce::var ("nan")));
    ASSERT_TRUE (std::isinf ((double) juce::var ("-inf")));

    // Each row parses its document and reads one parameter. For example, 99999 clamps to size's
    // top of 2000, and "words" reads as 0 and clamps up to 5. The non-finite strings "nan", "inf"
    // and "-inf" are not clamped: they fall back to the default of 120. So do a missing key, a
    // params that is not an object and a top level that is not an object.
    for (const auto& c : valueCases)
    {
        // Every row shares one assertion, so the trace puts the failing document into the message.
        SCOPED_TRACE (c.document);
        EXPECT_FLOAT_EQ (presetValue (juce::JSON::parse (c.document), definition (c.id)), c.expected);
    }

    // A void var is not an object at all and still yields the parameter's default instead of
    // failing.
    EXPECT_FLOAT_EQ (presetValue (juce::var(), definition ("mix")), definition ("mix").defaultValue);
}

TEST (PresetFormat, AllDefaultsWriteAnEmptyParamsObject)
{
    // No value differs from its default, so the writer adds no entry to params.
    const auto text = userPresetText ("Plain", defaultValues());
    const auto document = juce::JSON::parse (text);

    // The params object must be present even when empty, not omitted or null.
    ASSERT_NE (document["params"].getDynamicObject(), nullptr);
    EXPECT_TRUE (document["params"].getDynamicObject()->getProperties().isEmpty());
    EXPECT_EQ (document["name"].toString(), "Plain");
    EXPECT_EQ (document["category"].toString(), "User");
    // The writer ends its lines with CRLF.
    EXPECT_TRUE (text.contains ("\r\n"));
}

TEST (PresetFormat, WritesChangedPresetValuesInTableOrderButNeverVoices)
{
    auto values = defaultValues();
    values[(size_t) paramIndex ("voices")] = 12.0f;
    values[(size_t) paramIndex ("mix")] = 0.25f;
    values[(size_t) paramIndex ("size")] = 180.0f;
    // The offset of 0.00005 stays inside the writer's tolerance for a changed value, so pitch
    // counts as unchanged.
    values[(size_t) paramIndex ("pitch")] = definition ("pitch").defaultValue + 0.00005f; // within the tolerance

    const auto text = userPresetText ("Changed", values);
    const auto document = juce::JSON::parse (text);
    auto* params = document["params"].getDynamicObject();
    ASSERT_NE (params, nullptr);

    const auto& properties = params->getProperties();
    // Only size and mix are written: voices is left out even at 12, and pitch is within tolerance.
    ASSERT_EQ (properties.size(), 2);
    // The order follows the spec table, not the order the values were set in, so size comes before
    // mix.
    EXPECT_EQ (properties.getName (0).toString(), "size");
    EXPECT_EQ (properties.getName (1).toString(), "mix");
    EXPECT_DOUBLE_EQ ((double) properties.getValueAt (1), 0.25);

    // Pins the exact header: two-space indent, CRLF line ends, and name, category, params in that
    // order.
    EXPECT_TRUE (text.startsWith ("{\r\n  \"name\": \"Changed\",\r\n  \"category\": \"User\",\r\n  \"params\": {"));
    // A whole value such as 180 is still written with a decimal point.
    EXPECT_TRUE (text.contains ("\"size\": 180.0"));
}
