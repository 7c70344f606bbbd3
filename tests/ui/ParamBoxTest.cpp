// The parameter box: toggle, choice menu and its late answers, the drag path, the wheel and its paint.
#include "ParamBox.h"
#include "Palette.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
using namespace test;

struct BoxFixture : ::testing::Test
{
    // Each call replaces and destroys the previous box, so a returned reference is valid only
    // until the next call. 133 × 38 is the size used for boxes on the advanced page.
    ParamBox& box (const char* id, bool showLabel = true, const char* label = "Label")
    {
        made = std::make_unique<ParamBox> (processor, id, label, juce::String(), showLabel);
        made->setSize (133, 38);
        return *made;
    }

    NimbraProcessor processor;
    std::unique_ptr<ParamBox> made;
};

int choiceIndex (NimbraProcessor& processor, const char* id)
{
    // The plain value rounded to the nearest whole number, which for a choice parameter is its
    // index.
    return juce::roundToInt (plain (processor, id));
}
} // namespace

TEST_F (BoxFixture, ClickFlipsAToggle)
{
    auto& freeze = box ("freeze", false, "Freeze");
    ASSERT_TRUE (freeze.isToggle());

    click (freeze);
    EXPECT_EQ (plain (processor, "freeze"), 1.0f);
    click (freeze);
    EXPECT_EQ (plain (processor, "freeze"), 0.0f);
}

TEST_F (BoxFixture, ChoiceMenuListsEveryChoiceWithTheCurrentOneTicked)
{
    auto& sync = box ("sync");
    ASSERT_TRUE (sync.isChoiceBox());

    // Item ids are the choice index plus one: 1 is Off at index 0. The tick marks the fresh
    // processor's current choice.
    const auto menu = sync.createChoiceMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (juce::String (item.itemID) + "=" + item.text + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "!"));
    }

    EXPECT_EQ (items.joinIntoString (" "),
               "1=Off* 2=1 bar 3=1/2 4=1/4 5=1/8 6=1/16 7=1/32 8=1/4 T 9=1/8 T 10=1/4 D 11=1/8 D");
}

TEST_F (BoxFixture, MenuAnswerSetsTheChoiceUnlessDismissedOrTooLate)
{
    auto& sync = box ("sync");
    auto answer = sync.createMenuCallback();

    // Id 4 maps to index 3, which is "1/4".
    answer (4);
    EXPECT_EQ (choiceIndex (processor, "sync"), 3);
    EXPECT_EQ (sync.getParameter()->getCurrentValueAsText(), "1/4");

    // Id 0 is what a dismissed menu answers.
    answer (0);
    EXPECT_EQ (choiceIndex (processor, "sync"), 3) << "a dismissed menu changes nothing";

    // The editor closed while the menu was open: the answer arrives for a box that is gone.
    auto lateAnswer = sync.createMenuCallback();
    // Destroys the box while the callback is still held, so the late answer of 7 must leave the
    // choice at 3.
    made.reset();
    lateAnswer (7);
    EXPECT_EQ (choiceIndex (processor, "sync"), 3);
}

TEST_F (BoxFixture, WheelMovesOneStepAndIgnoresSidewaysSwipes)
{
    struct Case
    {
        const char* name;
        const char* id;
        float startPlain, deltaX, deltaY, expectedPlain;
    };
    // A choice or toggle moves exactly one step for any upward or downward wheel delta and stops
    // at its last value, 10 for sync. The continuous mix moves by 0.01. A delta that is purely
    // sideways changes nothing.
    const Case cases[] = {
        { "choice up", "sync", 0.0f, 0.0f, 0.2f, 1.0f },
        { "choice down", "sync", 5.0f, 0.0f, -0.2f, 4.0f },
        { "choice up at the last", "sync", 10.0f, 0.0f, 0.2f, 10.0f },
        { "choice sideways", "sync", 5.0f, -0.4f, 0.0f, 5.0f },
        { "toggle up", "freeze", 0.0f, 0.0f, 0.2f, 1.0f },
        { "toggle down", "freeze", 1.0f, 0.0f, -0.2f, 0.0f },
        { "toggle sideways", "freeze", 1.0f, 0.4f, 0.0f, 1.0f },
        { "continuous up by 1 %", "mix", 0.5f, 0.0f, 0.2f, 0.51f },
        { "continuous sideways", "mix", 0.5f, 0.4f, 0.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto& target = box (c.id);
        auto& param = parameter (processor, c.id);
        // Sets the start value through its normalised form, as the host would.
        param.setValueNotifyingHost (param.convertTo0to1 (c.startPlain));
        wheel (target, c.deltaX, c.deltaY);
        EXPECT_NEAR (plain (processor, c.id), c.expectedPlain, 1.0e-4f) << c.name;
    }
}

TEST_F (BoxFixture, NonChoiceBoxDragsAStepAtATime)
{
    // Voices has 128 values: 2 px per step, 14 with Shift.
    auto& voices = box ("voices");
    const float start = plain (processor, "voices");

    // Dragging 10 px upward at 2 px per step adds 5 steps. With Shift, 28 px at 14 px per step
    // adds 2 more.
    dragBy (voices, -10.0f);
    EXPECT_EQ (plain (processor, "voices"), start + 5.0f);
    dragBy (voices, -28.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (plain (processor, "voices"), start + 7.0f);
    // start is the value of a fresh processor, so the double-click is expected to restore it.
    doubleClick (voices);
    EXPECT_EQ (plain (processor, "voices"), start);

    // A choice box ignores drags and double-clicks (its press opens the menu, which needs a display).
    auto& sync = box ("sync");
    const auto at = centreOf (sync);
    // A drag of 200 px and a double-click with a click count of 2, both with the left button held.
    sync.mouseDrag (mouseEvent (sync, at.translated (0.0f, -200.0f), at, juce::ModifierKeys::leftButtonModifier));
    sync.mouseDoubleClick (mouseEvent (sync, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (choiceIndex (processor, "sync"), 0);
}

TEST_F (BoxFixture, FreezeToggleLightsUpInItsAccent)
{
    auto& freeze = box ("freeze", false, "Freeze");
    freeze.setAccent (palette::seaGreen);
    freeze.setSize (312, 42);
    const auto fillAt = juce::Point<int> (5, 21);
    const auto textArea = juce::Rectangle<int> (100, 8, 112, 26);

    const auto off = paintAlone (freeze);
    EXPECT_EQ (off.getPixelAt (fillAt.x, fillAt.y), palette::background);
    EXPECT_GT (countColour (off, textArea, palette::dim), 10) << "\"Freeze\" in dim";
    EXPECT_EQ (countColour (off, textArea, palette::text), 0);

    click (freeze);
    const auto on = paintAlone (freeze);
    // 0.22 × 255 = 56.1, stored as 56.
    EXPECT_EQ (on.getPixelAt (fillAt.x, fillAt.y).getAlpha(), 56) << "sea green at 0.22";
    EXPECT_GT (countColour (on, textArea, palette::text), 10);
    // Exactly one sea green pixel in the first three columns of row 21, so the outline is one
    // pixel wide on the left edge.
    EXPECT_EQ (countColour (on, { 0, 21, 3, 1 }, palette::seaGreen), 1) << "the outline at the left edge";
}

TEST_F (BoxFixture, ChoiceBoxWithItsLabelStrip)
{
    auto& sync = box ("sync", true, "Sync");
    const int width = sync.getWidth();
    const auto image = paintAlone (sync);

    const auto drawn = [] (juce::Colour c) { return c.getAlpha() > 0; };
    // The label stays within the top-left 40 × 16 of the strip. The rest of the strip above the
    // box must stay empty.
    EXPECT_GT (countPixels (image, { 0, 0, 40, 16 }, drawn), 5) << "the label in the strip";
    EXPECT_EQ (countPixels (image, { 40, 0, width - 40, 16 }, drawn), 0);
    EXPECT_EQ (image.getPixelAt (width - 30, 27), palette::background) << "the box from y = 17, 20 high";
    // 12 px from the right edge, at the box's mid-height, lands on the dim triangle. 30 px from
    // the right lands on the plain box fill.
    EXPECT_EQ (image.getPixelAt (width - 12, 27), palette::dim) << "the triangle";
}
} // namespace zr::nb::ui
