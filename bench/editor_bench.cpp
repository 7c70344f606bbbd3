// Frame cost of the editor's views, painted into a software image as a window would be.

#include "AdvancedPage.h"
#include "FlockView.h"
#include "NimbraEditor.h"
#include "NimbraProcessor.h"
#include "RepaintRecorder.h"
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

/** The editor at its opening size of 1054 x 663 over a busy Simple page, every area its window is
    asked to repaint caught by a recorder; `paint` draws an area into an opaque image of the
    window's size, as the window's own backing image would be drawn. */
class BusyEditor
{
public:
    BusyEditor()
    {
        fillOverview (processor.engine);
        playEveryGrain (processor.engine);
        processor.engine.activeGrains = 128;
        processor.inputLevel = 0.5f;
        processor.outputLevel = 0.99f;
        processor.cpuLoad = 0.05f;

        editor.stopTimer();
        editor.setVisible (true); // repaints reach a visible component only; no window is needed
        page = dynamic_cast<zr::nb::ui::SimplePage*> (editor.getBackdrop().getChildComponent (0));
        if (page != nullptr)
            animate (*page);

        // The first frame draws what later frames take from caches.
        paint (editor.getLocalBounds());
        recorder.clear();
    }

    void paint (const juce::RectangleList<int>& area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (area.getBounds().getCentreX(), area.getBounds().getCentreY()));
    }

    /** Paints what the window was asked to repaint since the last look, and forgets it. Out of line,
        so that callgrind can count one frame: --toggle-collect='*paintRequested*' plus the tick's
        own function. */
    [[gnu::noinline]] int paintRequested()
    {
        const auto areas = recorder.getAreas();
        recorder.clear();
        paint (areas);
        return pixelsIn (areas);
    }

    static int pixelsIn (const juce::RectangleList<int>& areas)
    {
        int pixels = 0;
        for (const auto& r : areas)
            pixels += r.getWidth() * r.getHeight();
        return pixels;
    }

    NimbraProcessor processor;
    NimbraEditor editor { processor };
    RepaintRecorder& recorder = RepaintRecorder::installOn (editor);
    zr::nb::ui::SimplePage* page = nullptr;
    juce::Image image { juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType() };
};

/** A full frame: backdrop, Simple page and top bar. */
void editorFullFrame (benchmark::State& state)
{
    BusyEditor busy;
    const juce::RectangleList<int> everything (busy.editor.getLocalBounds());
    for (auto _ : state)
        busy.paint (everything);
    state.counters["pixels"] = BusyEditor::pixelsIn (everything);
}

/** One animation step of the flock view and what it has the window repaint. */
void editorFlockTick (benchmark::State& state)
{
    BusyEditor busy;
    if (busy.page == nullptr)
    {
        state.SkipWithError ("no Simple page");
        return;
    }

    auto& flock = busy.page->getFlockView();
    int pixels = 0;
    for (auto _ : state)
    {
        flock.timerCallback();
        pixels = busy.paintRequested();
    }
    state.counters["pixels"] = pixels;
}

/** One step of the editor's own timer while sound moves the meters, and what it has the window
    repaint; the CPU figure stays. */
void editorTimerTick (benchmark::State& state)
{
    BusyEditor busy;
    int pixels = 0;
    bool louder = false;
    for (auto _ : state)
    {
        louder = ! louder;
        busy.processor.inputLevel = louder ? 0.5f : 0.45f;
        busy.processor.outputLevel = louder ? 0.8f : 0.75f;
        busy.editor.timerCallback();
        pixels = busy.paintRequested();
    }
    state.counters["pixels"] = pixels;
}

/** One knob turned by a step (as automation or a drag does) and what that has the window repaint. */
void editorKnobChange (benchmark::State& state)
{
    BusyEditor busy;
    auto* size = busy.processor.apvts.getParameter ("size");
    int pixels = 0;
    bool up = false;
    for (auto _ : state)
    {
        up = ! up;
        size->setValueNotifyingHost (up ? 0.6f : 0.5f);
        pixels = busy.paintRequested();
    }
    state.counters["pixels"] = pixels;
}
} // namespace

BENCHMARK (editorFullFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFlockTick)->Unit (benchmark::kMillisecond);
BENCHMARK (editorTimerTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorKnobChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (flockViewFrame)->ArgName ("argb")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (pagePaint, zr::nb::ui::SimplePage)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (pagePaint, zr::nb::ui::AdvancedPage)->Unit (benchmark::kMillisecond);
