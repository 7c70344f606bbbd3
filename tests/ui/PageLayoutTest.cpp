// The pages at design size: which control each parameter gets, its label, its accent and its rectangle.
#include "AdvancedPage.h"
#include "BirdKnob.h"
#include "LayoutGrid.h"
#include "Palette.h"
#include "ParamBox.h"
#include "ParamSpecs.h"
#include "SimplePage.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zr::nb::ui
{
namespace
{
// The design size that every expected rectangle in this file is measured at.
constexpr int pageWidth = 1240, pageHeight = 690;

const juce::String& labelOf (juce::Component* control)
{
    // A dynamic_cast to a reference throws std::bad_cast when the control is not a Bound. The test
    // then fails with an exception instead of reading a wrong object.
    return dynamic_cast<Bound&> (*control).getLabel();
}

juce::String labelsOf (const std::vector<juce::Component*>& controls)
{
    juce::StringArray labels;

    for (auto* control : controls)
        labels.add (labelOf (control));

    // Joining with "|" makes the comparison check the order of the labels as well as the labels
    // themselves.
    return labels.joinIntoString ("|");
}

/** Every rectangle of both pages by name: "simple/<label>", "advanced/<panel>", "advanced/<panel>/<label>". */
std::map<juce::String, juce::Rectangle<int>> rectanglesOf (const SimplePage& simple, const AdvancedPage& advanced)
{
    // Keys are built from labels, so two controls with the same label in one list would collapse
    // into one entry. Advanced keys include the panel title, so the same label may repeat across
    // panels.
    std::map<juce::String, juce::Rectangle<int>> found;
    found["simple/cloud panel"] = simple.getCloudPanel();
    found["simple/small panel"] = simple.getSmallPanel();
    found["simple/flock"] = simple.getFlockView().getBounds();
    found["simple/Freeze"] = simple.getFreezeBox()->getBounds();

    for (const auto* list : { &simple.getBigControls(), &simple.getSmallControls() })
        for (auto* control : *list)
            found["simple/" + labelOf (control)] = control->getBounds();

    for (const auto& panel : advanced.getPanels())
    {
        found["advanced/" + panel.title] = panel.area;

        for (auto* control : panel.controls)
            found["advanced/" + panel.title + "/" + labelOf (control)] = control->getBounds();
    }

    return found;
}

struct PagesFixture : ::testing::Test
{
    // Setting the size makes each page lay out its children, so every test reads bounds at design
    // size.
    PagesFixture()
    {
        simple.setSize (pageWidth, pageHeight);
        advanced.setSize (pageWidth, pageHeight);
    }

    // Declared before the pages, so the processor exists when they are built and outlives them
    // when the fixture is torn down.
    NimbraProcessor processor;
    SimplePage simple { processor };
    AdvancedPage advanced { processor };
};
} // namespace

TEST_F (PagesFixture, RectanglesAtDesignSize)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> expected;
    };
    // The grids follow from an 8 px gap. The big simple knobs sit at x 880 and 1050 (880 + 162 +
    // 8) and at rows 50, 243 and 436 (a step of 185 + 8). The small knobs step by 136 (128 + 8).
    // The advanced Grains knobs step by 94 (86 + 8).
    const Case cases[] = {
        { "simple/cloud panel", { 866, 10, 360, 670 } },
        { "simple/small panel", { 14, 552, 840, 128 } },
        { "simple/flock", { 14, 10, 840, 532 } },
        { "simple/Freeze", { 890, 632, 312, 42 } },
        { "simple/Size", { 880, 50, 162, 185 } },
        { "simple/Density", { 1050, 50, 162, 185 } },
        { "simple/Pitch", { 880, 243, 162, 185 } },
        { "simple/Spray", { 1050, 243, 162, 185 } },
        { "simple/Feedback", { 880, 436, 162, 185 } },
        { "simple/Mix", { 1050, 436, 162, 185 } },
        { "simple/Position", { 28, 562, 128, 108 } },
        { "simple/Pitch Random", { 164, 562, 128, 108 } },
        { "simple/Shimmer", { 300, 562, 128, 108 } },
        { "simple/Reverse", { 436, 562, 128, 108 } },
        { "simple/Reverb", { 572, 562, 128, 108 } },
        { "simple/Delay", { 708, 562, 128, 108 } },

        { "advanced/Grains", { 14, 10, 294, 329 } },
        { "advanced/Time", { 320, 10, 294, 329 } },
        { "advanced/Effects and MIDI", { 932, 351, 294, 329 } },
        { "advanced/Grains/Size", { 24, 50, 86, 100 } },
        { "advanced/Grains/Size Random", { 118, 50, 86, 100 } },
        { "advanced/Grains/Density", { 212, 50, 86, 100 } },
        { "advanced/Grains/Randomness", { 24, 158, 86, 100 } },
        { "advanced/Grains/Chance", { 118, 158, 86, 100 } },
        { "advanced/Grains/Voices", { 212, 158, 86, 100 } },
        { "advanced/Grains/Sync", { 24, 287, 133, 38 } },
        { "advanced/LFO 1", { 320, 351, 294, 329 } },
        { "advanced/LFO 1/Amount", { 330, 391, 86, 100 } },
        { "advanced/LFO 1/Rate", { 424, 391, 86, 100 } },
        { "advanced/LFO 1/Target", { 330, 582, 133, 38 } },
        { "advanced/LFO 1/Sync", { 471, 582, 133, 38 } },
        { "advanced/LFO 1/Shape", { 330, 628, 133, 38 } },
        { "advanced/Tone and level", { 14, 351, 294, 329 } },
        { "advanced/Tone and level/Low Cut", { 24, 391, 86, 89 } },
        { "advanced/Tone and level/High Cut", { 118, 391, 86, 89 } },
        { "advanced/Tone and level/Feedback", { 212, 391, 86, 89 } },
        { "advanced/Tone and level/Ducking", { 24, 488, 86, 89 } },
        { "advanced/Tone and level/Input", { 118, 488, 86, 89 } },
        { "advanced/Tone and level/Output", { 212, 488, 86, 89 } },
        { "advanced/Tone and level/Mix", { 24, 585, 86, 89 } },
    };

    const auto found = rectanglesOf (simple, advanced);

    for (const auto& c : cases)
    {
        const auto it = found.find (c.name);
        // ASSERT ends the test at the first missing name, because the iterator would not be valid
        // to dereference.
        ASSERT_NE (it, found.end()) << c.name;
        // Compares the string forms, so a failure prints both rectangles in full.
        EXPECT_EQ (it->second.toString(), c.expected.toString()) << c.name;
    }
}

TEST_F (PagesFixture, SimplePageLabelsAndAccents)
{
    EXPECT_EQ (labelsOf (simple.getBigControls()), "Size|Density|Pitch|Spray|Feedback|Mix");
    EXPECT_EQ (labelsOf (simple.getSmallControls()), "Position|Pitch Random|Shimmer|Reverse|Reverb|Delay");

    for (const auto* list : { &simple.getBigControls(), &simple.getSmallControls() })
        for (auto* control : *list)
            EXPECT_EQ (dynamic_cast<BirdKnob&> (*control).getAccent(), palette::coral) << labelOf (control);

    auto* freeze = simple.getFreezeBox();
    EXPECT_EQ (freeze->getParameter()->getParameterID(), "freeze");
    EXPECT_EQ (freeze->getLabel(), "Freeze");
    EXPECT_EQ (freeze->getAccent(), palette::seaGreen);
    // The first child is painted first, so it lies lowest in the z-order.
    EXPECT_EQ (simple.getChildren().getFirst(), &simple.getFlockView()) << "the flock view lies beneath the controls";
}

TEST_F (PagesFixture, AdvancedPageShowsEveryParameterOnceWithTheControlOfItsKind)
{
    std::set<juce::String> ids;

    for (const auto& panel : advanced.getPanels())
    {
        for (auto* control : panel.controls)
        {
            auto& bound = dynamic_cast<Bound&> (*control);
            const auto id = bound.getParameter()->getParameterID();
            // Finds the parameter's spec by its id. A parameter with choices must be shown by a
            // ParamBox, and any other parameter must not be.
            const bool choice = paramSpecs()[(size_t) paramIndex (id)].choices.isNotEmpty();
            // set::insert reports false when the id is already present, which flags a parameter
            // shown twice.
            EXPECT_TRUE (ids.insert (id).second) << id << " twice";
            EXPECT_EQ (dynamic_cast<ParamBox*> (control) != nullptr, choice) << id;
            EXPECT_EQ (bound.getAccent(), palette::coral) << id;
        }
    }

    // Each id was looked up in paramSpecs and none repeats. An equal count therefore means no spec
    // is left off the page.
    EXPECT_EQ (ids.size(), paramSpecs().size());
}

TEST_F (PagesFixture, AdvancedLabelsDropTheLfoPrefixAndShortenTwoNames)
{
    std::map<juce::String, juce::String> labels;

    for (const auto& panel : advanced.getPanels())
        labels[panel.title] = labelsOf (panel.controls);

    // operator[] inserts an empty string for a missing title. A panel that is absent therefore
    // fails as an empty label list instead of crashing.
    EXPECT_EQ (labels["LFO 1"], "Target|Amount|Rate|Sync|Shape");
    EXPECT_EQ (labels["LFO 2"], "Target|Amount|Rate|Sync|Shape");
    EXPECT_EQ (labels["Effects and MIDI"],
               "Delay Mix|Delay Time|Delay Fb|Delay Sync|Reverb Mix|Reverb Size|Damping|MIDI Mode");
    EXPECT_EQ (labels["Pitch"], "Pitch|Fine|Pitch Random|Pitch Scale|Shimmer|Sub Octave|Reverse");
}

TEST (LayoutGrid, NullEntriesKeepTheirCellAndShortColumnsLeaveTheRestEmpty)
{
    juce::Component a, c;
    // Two columns in a width of 103 with an 8 px gap give (103 − 8) / 2 = 47.5, truncated to 47.
    // The null entry still takes the second cell, so c falls into the second row at y 20 + 30 + 8
    // = 58.
    layoutGrid ({ 10, 20, 103, 50 }, { &a, nullptr, &c }, 2, 30);
    EXPECT_EQ (a.getBounds().toString(), "10 20 47 30");
    EXPECT_EQ (c.getBounds().toString(), "10 58 47 30") << "the second row, the first column";

    // Three columns in a width of 4 would be negative after the gaps, and so would the row height
    // of −5. Both clamp to zero.
    layoutGrid ({ 0, 0, 4, 4 }, { &a }, 3, -5);
    EXPECT_EQ (a.getBounds().toString(), "0 0 0 0") << "never a negative size";
}
} // namespace zr::nb::ui
