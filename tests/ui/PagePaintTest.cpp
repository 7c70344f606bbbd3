// What a person sees on each full page after a few seconds of busy audio, painted into an image.
#include "../processor/ProcessorHarness.h"
#include "AdvancedPage.h"
#include "BirdKnob.h"
#include "Palette.h"
#include "ParamBox.h"
#include "SimplePage.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace zr::nb::ui
{
namespace
{
using namespace test;

constexpr int pageWidth = 1240, pageHeight = 690;

// The sum of the absolute red, green and blue differences, from 0 to 765. Alpha is ignored.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

/** Pixels of `area` that stand out from the panel they are drawn on. */
int inkOnPanel (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c) { return distance (c, palette::panel) > 60; });
}

/** Both pages over a processor that has played three seconds of noise through many long, spread,
    pitched grains with Mix at its maximum; the flock view has watched the last blocks. */
class BusyPages
{
public:
    BusyPages()
    {
        simple.setSize (pageWidth, pageHeight);
        advanced.setSize (pageWidth, pageHeight);

        // Many voices, high density, long grains, wide spray and random pitch keep a large cloud
        // of grains alive. Mix at its maximum puts the Mix knobs at the end of their arc.
        for (const auto& [id, value] : { std::pair { "voices", 128.0f }, { "density", 150.0f }, { "size", 500.0f },
                                         { "spray", 2.0f }, { "pitch_rand", 12.0f }, { "mix", 1.0f } })
            harness.set (id, value);

        // A fixed seed makes the noise, and so the grains, the same on every run. The top 24 bits
        // divided by 2^24 give a sample in [−0.5, 0.5).
        std::uint32_t seed = 7;
        const auto noise = [&seed] (int, int)
        {
            seed = seed * 1664525u + 1013904223u;
            return (float) (seed >> 8) / 16777216.0f - 0.5f;
        };

        // The number of whole blocks in three seconds. Integer division drops any partial block.
        const int blocks = (int) (3.0 * ProcessorHarness::rate) / ProcessorHarness::blockSize;

        for (int block = 0; block < blocks; ++block)
        {
            harness.process (ProcessorHarness::blockSize, noise);

            // Only the last 12 blocks drive the flock view's timer, so the view shows the state at
            // the end of the run.
            if (block + 12 >= blocks)
                simple.getFlockView().timerCallback();
        }
    }

    static juce::Image paint (Page& page)
    {
        // A software image keeps the pixels in memory where getPixelAt can read them.
        juce::Image image (juce::Image::ARGB, pageWidth, pageHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The true argument makes painting ignore the component's own alpha level, so the page is
        // drawn at full strength.
        page.paintEntireComponent (g, true);
        return image;
    }

    ProcessorHarness harness;
    SimplePage simple { *harness.processor };
    AdvancedPage advanced { *harness.processor };
};

/** Plays the three seconds once for all paint tests, inside the test program's JUCE lifetime. */
struct PagePaint : ::testing::Test
{
    // Runs once for the whole suite, so the three seconds of processing are shared by every paint
    // test. The teardown releases everything while JUCE is still running.
    static void SetUpTestSuite() { pages = std::make_unique<BusyPages>(); }
    static void TearDownTestSuite() { pages.reset(); }
    static inline std::unique_ptr<BusyPages> pages;
};

/** Opaque-accent pixels (only the bird is drawn so) near either lower end of a knob's arc. */
std::pair<int, int> birdPixelsLeftAndRight (const juce::Image& image, const juce::Component& knob)
{
    // The dial geometry is in the knob's own coordinates. Adding the knob's position moves each
    // arc end into page coordinates, and a 20 × 20 square around it is counted.
    const auto dial = BirdKnob::dialFor ((float) knob.getWidth(), (float) knob.getHeight(), false);
    const auto near = [&] (float angle)
    {
        const auto tip = dial.pointAt (angle).toInt() + knob.getPosition();
        return countColour (image, juce::Rectangle<int> (20, 20).withCentre (tip), palette::coral);
    };
    // −2.4 and 2.4 are the angles used for the lower left and lower right ends of the arc.
    return { near (-2.4f), near (2.4f) };
}

/** Pixels of the flock view that the birds bring clearly closer to their colour. */
int pixelsLightenedByBirds (SimplePage& simple, const juce::Image& withBirds)
{
    auto& flock = simple.getFlockView().getFlock();
    // Keeps a copy of the flock, paints once with an empty flock, then puts the copy back. Later
    // tests still see the birds.
    const Flock birds = flock;
    flock = Flock {};
    const auto withoutBirds = BusyPages::paint (simple);
    flock = birds;

    const auto area = simple.getFlockView().getBounds();
    int lightened = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (withBirds.getPixelAt (x, y), palette::light) + 30
                < distance (withoutBirds.getPixelAt (x, y), palette::light))
                ++lightened;

    return lightened;
}

juce::Component* controlLabelled (const std::vector<juce::Component*>& controls, const juce::String& label)
{
    for (auto* control : controls)
        if (dynamic_cast<Bound&> (*control).getLabel() == label)
            return control;

    // Returns nullptr when no label matches. The callers dereference the result, so the label must
    // exist.
    return nullptr;
}
} // namespace

TEST_F (PagePaint, SimplePageShowsTheFlockItsPanelsAndItsKnobs)
{
    auto& simple = pages->simple;
    // Guards the visual checks: with only a few active grains, the flock view would have too
    // little to show.
    ASSERT_GT (pages->harness.processor->engine.activeGrains.load(), 20);

    const auto image = BusyPages::paint (simple);
    const auto flockArea = simple.getFlockView().getBounds();
    EXPECT_GT (pixelsLightenedByBirds (simple, image), 200) << "birds in the flock view";

    // A 110 × 14 strip 10 px in from the right edge of the flock view and 5 px below its top.
    const auto counterArea = juce::Rectangle<int> (flockArea.getRight() - 120, flockArea.getY() + 5, 110, 14);
    EXPECT_GT (countPixels (image, counterArea, [] (juce::Colour c) { return distance (c, palette::dim) < 90; }), 10)
        << "the grain counter at the top right";

    const auto cloud = simple.getCloudPanel();
    // A point 5 px in from the left and 20 px above the bottom of the cloud panel shows the plain
    // panel colour.
    EXPECT_EQ (image.getPixelAt (cloud.getX() + 5, cloud.getBottom() - 20), palette::panel);
    EXPECT_GT (inkOnPanel (image, { cloud.getX() + 14, cloud.getY() + 8, 150, 18 }), 20) << "\"Shape the cloud\"";

    for (const auto* list : { &simple.getBigControls(), &simple.getSmallControls() })
        for (auto* knob : *list)
            EXPECT_GT (inkOnPanel (image, knob->getBounds()), 100) << dynamic_cast<Bound&> (*knob).getLabel();

    const auto [left, right] = birdPixelsLeftAndRight (image, *controlLabelled (simple.getBigControls(), "Mix"));
    EXPECT_GT (right, 0) << "Mix at its maximum: the bird at the lower right";
    EXPECT_EQ (left, 0);

    EXPECT_GT (countColour (image, simple.getFreezeBox()->getBounds(), palette::dim), 10) << "\"Freeze\" in dim";
}

TEST_F (PagePaint, AdvancedPageShowsEightTitledPanelsOverTheBackdrop)
{
    auto& advanced = pages->advanced;
    const auto image = BusyPages::paint (advanced);

    for (const auto& panel : advanced.getPanels())
    {
        const auto area = panel.area;
        EXPECT_EQ (image.getPixelAt (area.getX() + 5, area.getBottom() - 5), palette::panel) << panel.title;
        EXPECT_GT (inkOnPanel (image, { area.getX() + 14, area.getY() + 8, area.getWidth() - 28, 18 }), 20)
            << "the title of " << panel.title;
        // Panels are 12 apart (308 + 12 = 320), so 6 px to the right of one is mid-gap. Alpha 0
        // there means the page paints nothing behind its panels.
        EXPECT_EQ (image.getPixelAt (area.getRight() + 6, area.getCentreY()).getAlpha(), 0)
            << "the backdrop shows right of " << panel.title;

        for (auto* control : panel.controls)
            EXPECT_GT (inkOnPanel (image, control->getBounds()), 40) << dynamic_cast<Bound&> (*control).getLabel();
    }

    // Relies on getPanels putting the "Tone and level" panel fifth.
    const auto& toneAndLevel = advanced.getPanels()[4];
    const auto [left, right] = birdPixelsLeftAndRight (image, *controlLabelled (toneAndLevel.controls, "Mix"));
    EXPECT_GT (right, 0) << "Mix at its maximum: the bird at the lower right";
    EXPECT_EQ (left, 0);
}
} // namespace zr::nb::ui
