/*
 * Checks the parameter layout that NimbraProcessor::createLayout builds against the spec table
 * from paramSpecs, without running any audio. LayoutHost wraps only an
 * AudioProcessorValueTreeState built from that layout, and the fixture gives each test a fresh
 * host. Tests read each parameter through its NormalisableRange or its text functions, so they
 * cover what a host or editor would see: ids, names, types, ranges, skews, defaults and value
 * texts.
 */
#include "NimbraProcessor.h"
#include "ParamSpecs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Hosts the layout on its own, apart from everything else the real processor does.
class LayoutHost final : public juce::AudioProcessor
{
public:
    // No undo manager is given, and every override below is an empty stub, so the parameters are
    // all that this host has to show.
    LayoutHost() : state (*this, nullptr, "Nimbra", NimbraProcessor::createLayout()) {}

    const juce::String getName() const override { return "LayoutHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // The id must name a parameter in the layout, because the pointer from getParameter is
    // dereferenced without a check.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }

    juce::AudioProcessorValueTreeState state;
};

class ProcessorLayout : public testing::Test
{
protected:
    LayoutHost host;
};

// Goes from a 0..1 position to the parameter's own units through its range, skew included, as a
// host slider would.
float plainValueAt (juce::RangedAudioParameter& parameter, float normalised)
{
    return parameter.getNormalisableRange().convertFrom0to1 (normalised);
}
} // namespace

TEST_F (ProcessorLayout, FollowsTheTableRowByRow)
{
    const auto& specs = paramSpecs();
    const auto& parameters = host.getParameters();
    // A hard assert, because the loop pairs parameters[i] with specs[i] and needs both lists to
    // have the same length and order.
    ASSERT_EQ ((size_t) parameters.size(), specs.size());

    int choices = 0, integers = 0, floats = 0;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& definition = specs[i];
        // A null here means the parameter is not a ranged one, so the loop stops before using it.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr) << definition.id;
        SCOPED_TRACE (definition.id);

        EXPECT_EQ (parameter->getParameterID(), definition.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), definition.name);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        // Choice, Int and Float are separate JUCE classes, so each parameter takes at most one of
        // these branches.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            ++choices;
            EXPECT_EQ (choice->choices.joinIntoString ("|"), definition.choices);
            // For a choice, the table's default is the index of the default item.
            EXPECT_EQ (choice->getIndex(), (int) definition.defaultValue);
        }
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (parameter))
        {
            ++integers;
            EXPECT_EQ (integer->getRange().getStart(), (int) definition.min);
            EXPECT_EQ (integer->getRange().getEnd(), (int) definition.max);
            EXPECT_EQ (integer->get(), (int) definition.defaultValue);
        }
        else if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            ++floats;
            const auto& range = continuous->range;
            EXPECT_EQ (range.start, definition.min);
            EXPECT_EQ (range.end, definition.max);
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_FLOAT_EQ (range.skew, definition.skew);
            EXPECT_FALSE (range.symmetricSkew);
            // The tolerance scales with the range's width, so a 0..1 range allows 1e-5 and a
            // 0..1000 range allows 0.01.
            EXPECT_NEAR (continuous->get(), definition.defaultValue, 1.0e-5f * (definition.max - definition.min));
        }
        else
        {
            ADD_FAILURE() << "unexpected parameter type";
        }
    }

    // Sync, Freeze, Pitch Scale, three per LFO, Delay Sync and MIDI Mode.
    EXPECT_EQ (choices, 11);
    EXPECT_EQ (integers, 1);
    // The three counts add up to 48, and the assert above makes this the table's length as well.
    EXPECT_EQ (floats, 36);
}

TEST_F (ProcessorLayout, SkewedRangesGiveTheLowEndMoreTravel)
{
    const struct { const char* id; float middle; float tolerance; } cases[] = {
        { "size", 202.93f, 0.01f },     { "density", 20.29f, 0.01f },  { "buffer", 4.375f, 0.001f },
        { "position", 4.0f, 0.001f },   { "spray", 2.0f, 0.001f },     { "low_cut", 216.44f, 0.01f },
        { "high_cut", 2434.6f, 0.1f },  { "lfo1_rate", 1.993f, 0.001f }, { "lfo2_rate", 1.993f, 0.001f },
        { "delay_time", 0.515f, 0.001f },
    };

    for (const auto& c : cases)
    {
        const auto& definition = paramSpecs()[(size_t) paramIndex (c.id)];
        // With a skew that is not symmetric, JUCE maps position p to min + span * p^(1/skew), so a
        // skew of 0.5 puts the halfway position at a quarter of the span, below the linear middle.
        const auto expected = definition.min + (definition.max - definition.min) * std::pow (0.5f, 1.0f / definition.skew);
        const auto middle = plainValueAt (host.parameter (c.id), 0.5f);

        EXPECT_NEAR (middle, expected, 1.0e-5f * (definition.max - definition.min)) << c.id;
        // The literal middles check the table's own numbers, not just agreement with the formula.
        EXPECT_NEAR (middle, c.middle, c.tolerance) << c.id;
    }
}

TEST_F (ProcessorLayout, ParametersTalkInTheirOwnTexts)
{
    // Each text comes from the parameter's own string function at its default value.
    EXPECT_EQ (host.parameter ("size").getCurrentValueAsText(), "120 ms");
    EXPECT_EQ (host.parameter ("lfo1_rate").getCurrentValueAsText(), "0.15 Hz");
    EXPECT_EQ (host.parameter ("freeze").getCurrentValueAsText(), "Off");
    EXPECT_EQ (host.parameter ("quant").getCurrentValueAsText(), "Free");
    EXPECT_EQ (host.parameter ("voices").getCurrentValueAsText(), "64");
    EXPECT_EQ (host.parameter ("mix").getCurrentValueAsText(), "50 %");

    auto& voices = host.parameter ("voices");
    // getText takes a normalised value, so 128 is converted to 0..1 first.
    EXPECT_EQ (voices.getText (voices.convertTo0to1 (128.0f), 0), "128");

    auto& midiMode = host.parameter ("midi_mode");
    // getValueForText returns a normalised value, and converting it back gives index 2 for "Gate".
    EXPECT_FLOAT_EQ (plainValueAt (midiMode, midiMode.getValueForText ("Gate")), 2.0f);
}

TEST_F (ProcessorLayout, TypedTextIsReadInTheParametersOwnUnits)
{
    // JUCE reads the leading number only, so "1.50 s" is 1.5 ms, held at the 5 ms minimum.
    auto& size = host.parameter ("size");
    EXPECT_FLOAT_EQ (plainValueAt (size, size.getValueForText ("1.50 s")), 5.0f);
    // A bare number is read as milliseconds, and the small tolerance allows for the round trip
    // through the normalised value.
    EXPECT_NEAR (plainValueAt (size, size.getValueForText ("300")), 300.0f, 0.01f);
}
