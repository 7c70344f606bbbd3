// What a person sees in the flock view after a few seconds of busy audio.

#include "../processor/ProcessorHarness.h"
#include "FlockHorizon.h"
#include "FlockView.h"
#include "Fonts.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using zr::nb::ui::Flock;
using zr::nb::ui::FlockGeometry;
using zr::nb::ui::FlockView;

namespace
{
constexpr int width = 840, height = 532;
// Uses the same size as the view, so grain values mapped through it land on the pixels the view
// paints.
const auto geometry = FlockGeometry::forSize (static_cast<float> (width), static_cast<float> (height));

float noise (std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
}

/** A processor that has played three seconds of noise through many long, spread, pitched grains,
    and a flock view that has watched the last dozen blocks. */
class BusyFlock
{
public:
    // The settings push toward many long, spread, detuned grains at once, so that dozens of birds
    // are active by the end.
    BusyFlock()
    {
        view.setSize (width, height);
        harness.set ("voices", 128.0f);
        harness.set ("density", 120.0f);
        harness.set ("size", 600.0f);
        harness.set ("spray", 3.0f);
        harness.set ("pitch_rand", 12.0f);

        // Integer division drops any partial block. Three seconds at the harness rate become a
        // whole number of blocks.
        const int blocks = static_cast<int> (3.0 * ProcessorHarness::rate) / ProcessorHarness::blockSize;
        for (int block = 0; block < blocks; ++block)
        {
            // Both integer arguments are ignored, so every sample of every channel takes the next
            // value from the shared seed.
            harness.process (ProcessorHarness::blockSize, [this] (int, int) { return noise (seed); });
            // The view is ticked only during the final 12 blocks. The flock's trails and
            // departures therefore come from the audio's last moments.
            if (block + 12 >= blocks)
                view.timerCallback();
        }
    }

    juce::Image paint()
    {
        // The last argument clears the ARGB image to transparent, so every painted pixel comes
        // from the view.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        return image;
    }

    // Swaps in an empty Flock, paints, then restores the saved one. The two images then differ
    // only by the birds.
    juce::Image paintWithoutBirds()
    {
        const Flock birds = view.getFlock();
        view.getFlock() = Flock {};
        auto image = paint();
        view.getFlock() = birds;
        return image;
    }

    nimbra::GrainEngine& engine() { return harness.processor->engine; }

    ProcessorHarness harness;
    // Declared after `harness`, so the processor it refers to already exists when the view is
    // built.
    FlockView view { *harness.processor };
    std::uint32_t seed = 1;
};

int distance (juce::Colour a, juce::Colour b)
{
    // Sums the absolute red, green and blue differences, ignoring alpha, so the result runs from 0
    // to 765.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** True when some pixel within two of (x, y) came closer to `colour` by a clear step. */
bool movedToward (const juce::Image& with, const juce::Image& without, float x, float y, juce::Colour colour)
{
    // Searches the 5 × 5 block around the rounded point and skips pixels outside the image. It
    // passes only if painting the birds brought a pixel more than 30 closer to the expected
    // colour.
    const int cx = juce::roundToInt (x), cy = juce::roundToInt (y);
    for (int py = cy - 2; py <= cy + 2; ++py)
        for (int px = cx - 2; px <= cx + 2; ++px)
            if (juce::isPositiveAndBelow (px, width) && juce::isPositiveAndBelow (py, height)
                && distance (with.getPixelAt (px, py), colour) + 30 < distance (without.getPixelAt (px, py), colour))
                return true;
    return false;
}

/** The leftmost column in rows 5 to 18 whose pixels differ from the plain ground at the row's start. */
int leftmostInkOfCounter (const juce::Image& image)
{
    // Scanning starts 300 px left of the right edge. Each row is compared with the pixel 4 px
    // further left, which is taken as plain ground. The first column that differs by more than 60
    // in rows 5 to 18 wins; `width` means no ink was found.
    const int from = juce::roundToInt (geometry.right) - 300;
    for (int x = from; x < width; ++x)
        for (int y = 5; y < 19; ++y)
            if (distance (image.getPixelAt (x, y), image.getPixelAt (from - 4, y)) > 60)
                return x;
    return width;
}
} // namespace

TEST (FlockPaint, BirdsShowWhereTheActiveGrainsAre)
{
    BusyFlock flock;
    const auto with = flock.paint();
    const auto without = flock.paintWithoutBirds();

    int birds = 0;
    // Every active grain in the engine's snapshot is mapped to a pixel, so each one must show a
    // bird: sea green when reversed, light otherwise.
    for (const auto& grain : flock.engine().snapshot)
    {
        if (grain.active.load() == 0)
            continue;

        ++birds;
        const float x = geometry.xAt (grain.position.load());
        const float y = geometry.yAt (grain.pitch.load(), grain.pan.load());
        const auto colour = grain.reversed.load() != 0 ? zr::nb::ui::palette::seaGreen : zr::nb::ui::palette::light;
        EXPECT_TRUE (movedToward (with, without, x, y, colour)) << "no bird at " << x << ", " << y;
    }
    // At least 31 active grains are required, so the check above cannot pass on an almost empty
    // flock.
    EXPECT_GT (birds, 30);
}

TEST (FlockPaint, CounterShowsGrainsAndHeldNotesAtTheTopRight)
{
    BusyFlock flock;
    ASSERT_GT (flock.engine().activeGrains.load(), 0);

    // With 0 held notes the counter shows only "N grains". With 2 it reads "2 notes held   N
    // grains", which is wider, so its left edge moves further left.
    for (const int held : { 0, 2 })
    {
        // The held count is set directly, with no note events behind it.
        flock.engine().heldCount = held;
        const auto image = flock.paintWithoutBirds();

        juce::String expected;
        if (held > 0)
            expected << held << " notes held   ";
        expected << flock.engine().activeGrains.load() << " grains";
        const float textWidth = zr::nb::ui::plainFont (12.0f).getStringWidthFloat (expected);

        // The text is right-aligned 10 px inside the geometry's right edge. Its left edge is
        // therefore that edge, minus 10, minus the text width at the 12 pt plain font, give or
        // take 2.5 px.
        EXPECT_NEAR (leftmostInkOfCounter (image), geometry.right - 10.0f - textWidth, 2.5f) << expected;
    }
}

TEST (FlockPaint, EveryFreezeSourceTurnsTheRecordLineSeaGreen)
{
    struct Case
    {
        const char* name;
        std::function<void (BusyFlock&)> freeze;
        juce::Colour line;
    };
    const Case cases[] = {
        { "playing", [] (BusyFlock&) {}, zr::nb::ui::palette::coral },
        { "Freeze parameter", [] (BusyFlock& f) { f.harness.set ("freeze", 1.0f); }, zr::nb::ui::palette::seaGreen },
        { "engine's freeze setting", [] (BusyFlock& f) { f.engine().settings.freeze = true; }, zr::nb::ui::palette::seaGreen },
        { "sustain pedal", [] (BusyFlock& f) { f.engine().sustainHeld = true; }, zr::nb::ui::palette::seaGreen },
    };

    BusyFlock flock;
    for (const auto& c : cases)
    {
        // All three freeze sources are cleared before each case, so exactly one of them is set
        // when the line is checked.
        flock.harness.set ("freeze", 0.0f);
        flock.engine().settings.freeze = false;
        flock.engine().sustainHeld = false;
        c.freeze (flock);
        const auto image = flock.paintWithoutBirds();
        // Checks the last column inside the record head at y = 60 against the exact colour: coral
        // while playing, sea green for each freeze source.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (geometry.right) - 1, 60).getARGB(), c.line.getARGB()) << c.name;
    }
}

TEST (FlockPaint, ChangingBufferRedrawsTheTimeMarks)
{
    BusyFlock flock;

    // The 8 s mark and its label show only when 8 s is less than 0.8 of the buffer.
    const int markX = juce::roundToInt (geometry.xAt (0.5f));
    // Counts pixels in a 25 px wide band above the bottom edge that differ by more than 40 from
    // the pixel 40 px left of the mark in the same row.
    auto inkAroundTheMark = [&] (const juce::Image& image)
    {
        int ink = 0;
        for (int y = height - 38; y < height - 22; ++y)
            for (int x = markX - 12; x <= markX + 12; ++x)
                ink += distance (image.getPixelAt (x, y), image.getPixelAt (markX - 40, y)) > 40 ? 1 : 0;
        return ink;
    };

    flock.harness.set ("buffer", 10.0f);
    EXPECT_EQ (inkAroundTheMark (flock.paintWithoutBirds()), 0);
    flock.harness.set ("buffer", 16.0f);
    EXPECT_GT (inkAroundTheMark (flock.paintWithoutBirds()), 10);
}

TEST (FlockHorizon, StandsOnTheGroundScaledToItsLoudestPoint)
{
    struct Case
    {
        const char* name;
        float level;
        int width;
        float top; // height of the highest point above the ground line
    };
    // Levels that are equal everywhere isolate the scaling. The highest point stands 3 px up plus
    // 31 px times a fraction that reaches 1 at the loudest level. The 0.005 case, held against the
    // 0.02 floor, gives half of that, 15.5 px. Widths below 34 px give a flat line on the ground.
    const Case cases[] = {
        { "silence: a line 3 pixels up", 0.0f, 840, 3.0f },
        { "quiet audio is not scaled up beyond 0.02", 0.005f, 840, 3.0f + 31.0f * 0.5f },
        { "loud audio reaches 34 pixels", 0.5f, 840, 34.0f },
        { "34 pixels wide: two points", 0.5f, 34, 34.0f },
        { "33 pixels wide: a flat line on the ground", 0.5f, 33, 0.0f },
        { "20 pixels wide: a flat line on the ground", 0.5f, 20, 0.0f },
        { "no width: a flat line on the ground", 0.5f, 0, 0.0f },
    };

    std::array<nimbra::Relaxed<float>, nimbra::GrainEngine::overviewBins> overview {};
    // The path is reused across cases, so the flat-line cases pass only if each trace replaces
    // what the previous case drew.
    juce::Path path;

    for (const auto& c : cases)
    {
        for (auto& bin : overview)
            bin = c.level;

        const auto shape = FlockGeometry::forSize (static_cast<float> (c.width), 300.0f);
        zr::nb::ui::traceHorizon (path, { overview, 1000, 768008, 8.0f }, shape, c.width);

        const auto bounds = path.getBounds();
        // The finiteness check catches NaN or infinite coordinates, which zero or tiny widths
        // could otherwise produce.
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getWidth())) << c.name;
        // Every shape, flat or not, must reach down exactly to the ground line.
        EXPECT_FLOAT_EQ (bounds.getBottom(), shape.ground) << c.name;
        EXPECT_NEAR (shape.ground - bounds.getY(), c.top, 1.0e-3f) << c.name;
    }
}

TEST (FlockPaint, NarrowViewPaintsWithoutFault)
{
    BusyFlock flock;

    // All three widths are below the 34 px the horizon needs for two points. The case passes as
    // long as painting returns.
    for (const int narrow : { 33, 20, 1 })
    {
        flock.view.setSize (narrow, 120);
        juce::Image image (juce::Image::ARGB, narrow, 120, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        flock.view.paintEntireComponent (g, true); // no assertion, no crash
    }
}
