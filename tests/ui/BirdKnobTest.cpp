// The bird knob through mouse events on a real knob, its geometry and where its bird is drawn.
#include "BirdKnob.h"
#include "Palette.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
using namespace test;

/** Counts the host-visible gestures on one processor. */
struct GestureCounter final : juce::AudioProcessorListener
{
    // Only the begin and end hooks count anything, so value changes made during a drag leave both
    // counters alone.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    int begun = 0, ended = 0;
};

struct KnobFixture : ::testing::Test
{
    // Each call replaces the knob made before it, so a reference from an earlier call must not be
    // used afterwards. The id also serves as the label, and the help is left empty.
    BirdKnob& knob (const char* id)
    {
        made = std::make_unique<BirdKnob> (processor, id, id, juce::String(), false);
        made->setSize (86, 100);
        return *made;
    }

    // Declared before `made`, so the knob is destroyed first and never outlives the processor it
    // was built on.
    NimbraProcessor processor;
    std::unique_ptr<BirdKnob> made;
};
} // namespace

TEST_F (KnobFixture, DragMovesFromWhereThePressBegan)
{
    struct Case
    {
        const char* name;
        float start, dy;
        bool shift;
        float expected;
    };
    // Without Shift a 22 px drag moves 0.1, so 220 px spans the whole range. With Shift the same
    // 22 px moves only 22 / 900 ≈ 0.0244, giving 0.3244. Dragging up (negative dy) raises the
    // value, and results stop at 0 and 1.
    const Case cases[] = {
        { "22 px up", 0.3f, -22.0f, false, 0.4f },
        { "22 px up with Shift", 0.3f, -22.0f, true, 0.3244444f },
        { "22 px down", 0.3f, 22.0f, false, 0.2f },
        { "past the top", 0.9f, -100.0f, false, 1.0f },
        { "past the bottom", 0.1f, 100.0f, false, 0.0f },
        { "back to the start", 0.5f, 0.0f, false, 0.5f },
    };

    auto& mix = knob ("mix");

    for (const auto& c : cases)
    {
        // The value is reset before every drag because the drag is measured from the value at the
        // press, not from where the last case left it.
        setNormalised (processor, "mix", c.start);
        dragBy (mix, c.dy, c.shift ? juce::ModifierKeys::shiftModifier : 0);
        EXPECT_NEAR (normalised (processor, "mix"), c.expected, 1.0e-4f) << c.name;
    }
}

TEST_F (KnobFixture, ADragIsOneGestureForTheHost)
{
    GestureCounter gestures;
    // The listener is removed before `gestures` goes out of scope, because the processor is a
    // fixture member and lives on after this body.
    processor.addListener (&gestures);
    dragBy (knob ("mix"), -30.0f);
    processor.removeListener (&gestures);

    // However many moves the drag sends, the host sees exactly one begin and one end.
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (KnobFixture, VoicesLandOnWholeNumbers)
{
    auto& voices = knob ("voices");

    // Odd pixel counts in both directions make the raw drag positions fall between steps. Whatever
    // each drag lands on, the plain value must still be a whole number.
    for (float dy : { -3.0f, -7.0f, 5.0f, -41.0f, 13.0f })
    {
        dragBy (voices, dy);
        const float value = plain (processor, "voices");
        EXPECT_EQ (value, std::round (value)) << "after " << dy << " px";
    }
}

TEST_F (KnobFixture, DoubleClickReturnsToTheDefault)
{
    auto& size = knob ("size");
    // The value starts far from the default, so a double-click that did nothing would fail the
    // check.
    setNormalised (processor, "size", 0.9f);
    doubleClick (size);
    EXPECT_FLOAT_EQ (plain (processor, "size"), 120.0f);
}

TEST_F (KnobFixture, WheelMovesTwoPercentAndIgnoresSidewaysSwipes)
{
    struct Case
    {
        const char* name;
        float start, deltaX, deltaY, expected;
    };
    // A vertical wheel delta of ±0.1 moves the value by 0.02 of the range. A purely sideways swipe
    // changes nothing, and the value stops at 0 and at 1.
    const Case cases[] = {
        { "up", 0.5f, 0.0f, 0.1f, 0.52f },
        { "down", 0.5f, 0.0f, -0.1f, 0.48f },
        { "sideways", 0.5f, 0.3f, 0.0f, 0.5f },
        { "up at the top", 1.0f, 0.0f, 0.1f, 1.0f },
        { "down at the bottom", 0.0f, 0.0f, -0.1f, 0.0f },
    };

    auto& mix = knob ("mix");

    for (const auto& c : cases)
    {
        setNormalised (processor, "mix", c.start);
        wheel (mix, c.deltaX, c.deltaY);
        EXPECT_NEAR (normalised (processor, "mix"), c.expected, 1.0e-5f) << c.name;
    }
}

TEST (BirdKnobGeometry, BigKnobOfOneHundredByOneHundredThirty)
{
    // For a 100 × 130 knob the dial centre sits at half the width (50) and at y = 47. The 67 px
    // value box starts at (17, 14), so its middle falls at about (50.5, 47.5), close to that
    // centre. The label takes the bottom 32 px, from y = 98 down to 130.
    const auto dial = BirdKnob::dialFor (100.0f, 130.0f, true);
    EXPECT_EQ (dial.centre, juce::Point<float> (50.0f, 47.0f));
    EXPECT_FLOAT_EQ (dial.radius, 44.0f);
    EXPECT_FLOAT_EQ (dial.arcRadius, 40.0f);
    EXPECT_EQ (dial.valueBox, juce::Rectangle<int> (17, 14, 67, 67));
    EXPECT_EQ (dial.labelBox, juce::Rectangle<int> (0, 98, 100, 32));
}

TEST_F (KnobFixture, BirdRidesAtTheTipOfTheValue)
{
    auto& mix = knob ("mix");
    mix.setSize (100, 130);
    const auto dial = BirdKnob::dialFor (100.0f, 130.0f, false);
    // Returns a 20 px square centred on the dial point at the given angle in radians. Angles ±2.4
    // are the two ends of the sweep and 0 is the top.
    const auto nearAngle = [&dial] (float angle) { return juce::Rectangle<int> (20, 20).withCentre (dial.pointAt (angle).toInt()); };

    // Only the bird is drawn in the opaque accent.
    const auto birdPixels = [&] (float value, float angle)
    {
        setNormalised (processor, "mix", value);
        return countColour (paintAlone (mix), nearAngle (angle), palette::coral);
    };

    // Each end is checked both ways: the bird must appear at the angle of the value and be absent
    // at the opposite end.
    EXPECT_GT (birdPixels (1.0f, 2.4f), 0) << "at the maximum, lower right";
    EXPECT_EQ (birdPixels (1.0f, -2.4f), 0);
    EXPECT_GT (birdPixels (0.0f, -2.4f), 0) << "at the minimum, lower left";
    EXPECT_EQ (birdPixels (0.0f, 2.4f), 0);
    EXPECT_GT (birdPixels (0.5f, 0.0f), 0) << "in the middle, at the top";
}
} // namespace zr::nb::ui
