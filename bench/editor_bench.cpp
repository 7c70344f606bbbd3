// Frame cost of the editor's views, painted into a software image as a window would be.

#include "AdvancedPage.h"
#include "FlockView.h"
#include "NimbraEditor.h"
#include "NimbraProcessor.h"
#include "SimplePage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
/** A snapshot in which all 128 grains play, spread over the buffer, the pitches and the field. */
void playEveryGrain (nimbra::GrainEngine& engine)
{
    for (size_t slot = 0; slot < engine.snapshot.size(); ++slot)
    {
        const float share = static_cast<float> (slot) / static_cast<float> (engine.snapshot.size());
        auto& grain = engine.snapshot[slot];
        grain.active = 1;
        grain.reversed = slot % 4 == 0 ? 1 : 0;
        grain.position = share;
        grain.pitch = 48.0f * std::fmod (share * 7.0f, 1.0f) - 24.0f;
        grain.level = 0.3f + 0.4f * std::fmod (share * 3.0f, 1.0f);
        grain.pan = 2.0f * std::fmod (share * 5.0f, 1.0f) - 1.0f;
        grain.progress = 0.5f;
    }
}

void fillOverview (nimbra::GrainEngine& engine)
{
    engine.ringSize = 16 * 48000 + 8;
    engine.writeIndex = 5 * 48000;
    for (size_t bin = 0; bin < engine.overview.size(); ++bin)
        engine.overview[bin] = 0.5f + 0.4f * std::sin (static_cast<float> (bin) * 0.37f);
}

/** The flock view at the Simple page's size with 128 live birds with full trails and 384 departing
    birds; each frame is one animation tick and one full paint, into an RGB image (as an opaque
    window's backing image on Linux) or an ARGB one. */
void flockViewFrame (benchmark::State& state)
{
    NimbraProcessor processor;
    auto& engine = processor.engine;
    fillOverview (engine);
    engine.activeGrains = 128;
    engine.heldCount = 3;

    zr::nb::ui::FlockView view (processor);
    view.stopTimer();
    view.setSize (840, 532);

    // Eight grains end in every tick, so the 384 departing birds are spread over most of their
    // flight, at many sizes and fades; then every grain plays long enough for a full trail.
    playEveryGrain (engine);
    view.timerCallback();
    for (size_t tick = 0; tick < 48; ++tick)
    {
        for (size_t ended = 0; ended < 8; ++ended)
            engine.snapshot[(tick * 8 + ended) % 128].active = 0;
        view.timerCallback();
        playEveryGrain (engine);
    }
    for (int tick = 0; tick < zr::nb::ui::Flock::trailLength; ++tick)
        view.timerCallback();
    const zr::nb::ui::Flock busy = view.getFlock();
    state.counters["live"] = static_cast<double> (std::count_if (busy.getBirds().begin(), busy.getBirds().end(),
                                                                 [] (const auto& b) { return b.active && b.trailCount == 10; }));
    state.counters["departing"] = static_cast<double> (std::count_if (busy.getDepartingBirds().begin(), busy.getDepartingBirds().end(),
                                                                      [] (const auto& b) { return b.life > 0.0f; }));

    const auto format = state.range (0) != 0 ? juce::Image::ARGB : juce::Image::RGB;
    juce::Image image (format, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        view.getFlock() = busy; // the same crowd every frame, however long the run
        view.timerCallback();
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (400, 300));
    }
}

void animate (zr::nb::ui::SimplePage& page)
{
    auto& view = page.getFlockView();
    view.stopTimer();
    for (int tick = 0; tick < zr::nb::ui::Flock::trailLength; ++tick)
        view.timerCallback();
}

void animate (zr::nb::ui::AdvancedPage&) {}

/** A whole page at the editor's design size, every control and panel; the Simple page's flock
    view shows all 128 grains with full trails. */
template <typename Page>
void pagePaint (benchmark::State& state)
{
    NimbraProcessor processor;
    fillOverview (processor.engine);
    playEveryGrain (processor.engine);
    processor.engine.activeGrains = 128;

    Page page (processor);
    page.setSize (1240, 690);
    animate (page);

    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        page.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (600, 300));
    }
}

/** The editor at its opening size of 1054 x 663 over a busy Simple page, painted into an opaque
    image of the window's size as the window's own backing image would be; each iteration paints
    the window's area `area`, given in design units. */
void editorPaint (benchmark::State& state, juce::Rectangle<int> area)
{
    NimbraProcessor processor;
    fillOverview (processor.engine);
    playEveryGrain (processor.engine);
    processor.engine.activeGrains = 128;
    processor.inputLevel = 0.5f;
    processor.outputLevel = 0.99f;

    NimbraEditor editor (processor);
    editor.stopTimer();
    auto* page = dynamic_cast<zr::nb::ui::SimplePage*> (editor.getBackdrop().getChildComponent (0));
    if (page == nullptr)
    {
        state.SkipWithError ("no Simple page");
        return;
    }
    animate (*page);

    const float scale = static_cast<float> (editor.getWidth()) / NimbraEditor::designWidth;
    const auto clip = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (clip.getCentreX(), clip.getCentreY()));
    }
    state.counters["pixels"] = clip.getWidth() * clip.getHeight();
}

/** A full frame: backdrop, Simple page and top bar. */
void editorFullFrame (benchmark::State& state)
{
    editorPaint (state, { 0, 0, NimbraEditor::designWidth, NimbraEditor::designHeight });
}

/** The timer's regular repaint of the logo and the meters. */
void editorMeterCorner (benchmark::State& state)
{
    editorPaint (state, { 0, 0, 290, 60 });
}
} // namespace

BENCHMARK (editorFullFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (editorMeterCorner)->Unit (benchmark::kMicrosecond);
BENCHMARK (flockViewFrame)->ArgName ("argb")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (pagePaint, zr::nb::ui::SimplePage)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (pagePaint, zr::nb::ui::AdvancedPage)->Unit (benchmark::kMillisecond);
