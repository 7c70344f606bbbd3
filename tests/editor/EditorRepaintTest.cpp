// What the editor's window is asked to repaint while it runs: only what can be seen to change.
#include "AdvancedPage.h"
#include "BirdKnob.h"
#include "EditorTestSupport.h"
#include "NativeWindow.h"
#include "NimbraEditor.h"
#include "PresetTestHome.h"
#include "RepaintRecorder.h"
#include "SimplePage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace
{
/** A third of the grain voices playing, spread over the buffer and the pitches: birds fly. */
void playGrains (nimbra::GrainEngine& engine)
{
    for (size_t slot = 0; slot < engine.snapshot.size(); slot += 3)
    {
        const float share = static_cast<float> (slot) / static_cast<float> (engine.snapshot.size());
        auto& grain = engine.snapshot[slot];
        grain.active = 1;
        grain.position = share;
        grain.pitch = 24.0f * share - 12.0f;
        grain.level = 0.5f;
        grain.progress = 0.5f;
    }
    engine.activeGrains = 43;
}

/** Areas of the design surface, in its units. */
const juce::Rectangle<int> inputMeterBar { 194, 28, 30, 8 };
const juce::Rectangle<int> outputMeterBar { 236, 28, 30, 8 };
const juce::Rectangle<int> helpBar { 0, 750, 1240, 30 };

class EditorRepaints : public ::testing::Test
{
protected:
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    NimbraProcessor processor;
    std::unique_ptr<NimbraEditor> editor = std::make_unique<NimbraEditor> (processor);
    RepaintRecorder& recorder = RepaintRecorder::installOn (*editor);

    void SetUp() override
    {
        // The pointer off the window: a control it rests on would repaint as it is hovered.
        juce::Desktop::setMousePosition ({ 1590, 1190 });
        playGrains (processor.engine);
        editor->setVisible (true);
        editor->addToDesktop (0);
        settle();
    }

    /** Lets the window show its first frames, then records afresh. */
    void settle()
    {
        runMessagesFor (300);
        recorder.clear();
    }

    /** Runs the message loop, timers and the window's painting included, for a while. */
    static void runMessagesFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            deliverPendingMessages();
            juce::Thread::sleep (5);
        }
    }

    /** Moves everything the pages and the top bar show: the meters, the CPU figure, a knob the
        editor turns and one the host's automation turns. */
    void moveEverythingShown()
    {
        processor.inputLevel = 0.7f;
        processor.outputLevel = 0.4f;
        processor.cpuLoad = 0.2f;
        processor.apvts.getParameter ("size")->setValueNotifyingHost (0.8f);
        std::thread ([this] { processor.apvts.getParameter ("mix")->setValueNotifyingHost (0.1f); }).join();
    }

    zr::nb::ui::SimplePage& simplePage() { return *findChild<zr::nb::ui::SimplePage> (editor->getBackdrop()); }
    zr::nb::ui::FlockView& flockView() { return simplePage().getFlockView(); }

    zr::nb::ui::BirdKnob& advancedKnob (const juce::String& label)
    {
        auto& page = *findChild<zr::nb::ui::AdvancedPage> (editor->getBackdrop());
        for (auto* child : page.getChildren())
            if (auto* knob = dynamic_cast<zr::nb::ui::BirdKnob*> (child); knob != nullptr && knob->getLabel() == label)
                return *knob;
        throw std::runtime_error ("no knob " + label.toStdString());
    }

    /** Where part of the design surface lies in the window, with the pixels its scaled edges touch. */
    juce::Rectangle<int> inWindow (juce::Rectangle<int> designArea)
    {
        return editor->getLocalArea (&editor->getBackdrop(), designArea).expanded (1);
    }

    juce::Rectangle<int> inWindow (juce::Component& component)
    {
        return editor->getLocalArea (&component, component.getLocalBounds()).expanded (1);
    }

    ::testing::AssertionResult everyRepaintWithin (juce::Rectangle<int> allowed) const
    {
        for (const auto& area : recorder.getAreas())
            if (! allowed.contains (area))
                return ::testing::AssertionFailure() << "the window repainted " << area.toString() << " outside "
                                                     << allowed.toString();
        return ::testing::AssertionSuccess();
    }
};

TEST_F (EditorRepaints, EachFlockTickRepaintsTheFlockViewAndNothingElse)
{
    // Steady meters, CPU figure and parameters: only the birds move.
    runMessagesFor (500);

    EXPECT_GE (recorder.getRequests(), 8) << "the birds fly every 25 ms";
    EXPECT_TRUE (everyRepaintWithin (inWindow (flockView())));
}

TEST_F (EditorRepaints, AHiddenPageNeitherAnimatesNorPaints)
{
    ASSERT_TRUE (flockView().isTimerRunning());

    editor->setPage (1);
    EXPECT_FALSE (flockView().isTimerRunning()) << "the flock view is on the hidden Simple page";
    settle();
    runMessagesFor (400);
    EXPECT_EQ (recorder.getRequests(), 0) << "birds fly on the hidden page, nothing moves on the shown one";

    editor->setPage (0);
    EXPECT_TRUE (flockView().isTimerRunning());
}

TEST_F (EditorRepaints, NothingPaintsOrAnimatesInAWindowTheHostHidesAndAllComesBackWhenItShows)
{
    // Hidden behind JUCE's back, as Ardour hides the window when its plug-in window closes.
    mapNativeWindow (*editor, false);
    runMessagesFor (300);
    EXPECT_FALSE (flockView().isTimerRunning());
    recorder.clear();

    moveEverythingShown();
    runMessagesFor (500);
    EXPECT_EQ (recorder.getRequests(), 0);

    // Shown again, the whole surface is painted afresh and the birds fly.
    mapNativeWindow (*editor, true);
    runMessagesFor (300);
    EXPECT_TRUE (flockView().isTimerRunning());
    auto& surface = editor->getBackdrop();
    EXPECT_TRUE (recorder.getAreas().containsRectangle (editor->getLocalArea (&surface, surface.getLocalBounds()).reduced (1)));
}

TEST_F (EditorRepaints, MetersRepaintTheirBarsWhenTheLevelsMoveAndTheHelpBarWhenItsFigureChanges)
{
    editor->setPage (1);
    settle();

    const struct
    {
        const char* change;
        std::function<void (NimbraProcessor&)> apply;
        juce::Rectangle<int> area;
    } cases[] = {
        { "input level", [] (NimbraProcessor& p) { p.inputLevel = 0.5f; }, inputMeterBar },
        { "output level", [] (NimbraProcessor& p) { p.outputLevel = 0.99f; }, outputMeterBar },
        { "CPU load", [] (NimbraProcessor& p) { p.cpuLoad = 0.123f; }, helpBar },
    };
    for (const auto& c : cases)
    {
        runMessagesFor (300);
        EXPECT_EQ (recorder.getRequests(), 0) << "all steady before the " << c.change << " moves";

        c.apply (processor);
        runMessagesFor (300);
        EXPECT_GE (recorder.getRequests(), 1) << c.change;
        EXPECT_TRUE (everyRepaintWithin (inWindow (c.area))) << c.change;
        recorder.clear();
    }
}

TEST_F (EditorRepaints, AKnobRepaintsOnceForEachChangeOfItsValue)
{
    editor->setPage (1);
    auto& knob = advancedKnob ("Size");
    auto& size = *processor.apvts.getParameter ("size");
    settle();

    const struct
    {
        const char* from;
        bool messageThread;
        float value;
    } cases[] = {
        { "a control or the editor", true, 0.7f },
        { "the host's automation", false, 0.3f },
    };
    for (const auto& c : cases)
    {
        if (c.messageThread)
            size.setValueNotifyingHost (c.value);
        else
            std::thread ([&size, &c] { size.setValueNotifyingHost (c.value); }).join();

        runMessagesFor (300);
        EXPECT_EQ (recorder.getRequests(), 1) << "a change from " << c.from;
        EXPECT_TRUE (everyRepaintWithin (inWindow (knob))) << "a change from " << c.from;
        recorder.clear();
    }
}

TEST_F (EditorRepaints, NothingBeneathTheOpenManualPaintsOrAnimates)
{
    editor->showManual (true);
    settle();

    // Everything the pages and the top bar show moves while the manual covers them.
    moveEverythingShown();
    runMessagesFor (500);

    EXPECT_EQ (recorder.getRequests(), 0);
    EXPECT_FALSE (flockView().isTimerRunning());

    // Closed again, the window shows everything as it is now.
    editor->showManual (false);
    EXPECT_TRUE (flockView().isTimerRunning());
    EXPECT_TRUE (recorder.getAreas().containsRectangle (editor->getLocalBounds()));
}

TEST_F (EditorRepaints, ThePagesShowFaintlyThroughTheManualAsTheyWouldLive)
{
    editor->showManual (true);
    auto& backdrop = editor->getBackdrop();
    const bool coveredHidden = ! backdrop.isVisible();

    // The flock stands still from here on: no message loop runs.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto bounds = editor->getLocalBounds();
        const auto shown = editor->createComponentSnapshot (bounds, true, scale);

        backdrop.setVisible (true); // the pages painting live beneath the manual
        const auto live = editor->createComponentSnapshot (bounds, true, scale);
        backdrop.setVisible (! coveredHidden);

        ASSERT_EQ (shown.getBounds(), live.getBounds());
        int differing = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) != live.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "at scale " << scale;
    }
}
} // namespace
