#pragma once

#include "AdvancedPage.h"
#include "BackdropPainting.h"
#include "HoverTextSink.h"
#include "LookAndFeelNb.h"
#include "ManualView.h"
#include "NimbraProcessor.h"
#include "PollClock.h"
#include "PopupOwner.h"
#include "ShowingWatcher.h"
#include "SimplePage.h"
#include "StillPicture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The plug-in's window: a design surface of 1240 by 780 units, scaled uniformly to the window,
    with the pages, the top bar, the meters and the help bar, and the manual laid over it all.

    Hover texts of the controls inside reach this editor's help bar through HoverTextSink, so two
    editors of two instances each show their own. The menus and dialogs opened from inside close
    with the editor (PopupOwner). */
class NimbraEditor final : public juce::AudioProcessorEditor,
                           public juce::Timer,
                           public zr::nb::ui::HoverTextSink,
                           public zr::nb::ui::PopupOwner
{
public:
    static constexpr int designWidth = 1240;
    static constexpr int designHeight = 780;

    explicit NimbraEditor (NimbraProcessor&);
    ~NimbraEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Shows the Simple page (0) or the Advanced page (1); other values are clamped. */
    void setPage (int page);
    /** Puts the preset name on its button, repaints both pages and the whole surface. */
    void refresh();
    /** Opens the manual over the whole window, or closes it at once. */
    void showManual (bool open);

    void showHoverText (const juce::String& text) override;

    /** The design surface: it paints through onPaint and holds every child but the manual. */
    struct Backdrop final : public juce::Component
    {
        ~Backdrop() override { onPaint = nullptr; }
        void paint (juce::Graphics& g) override
        {
            if (onPaint)
                onPaint (g);
        }

        std::function<void (juce::Graphics&)> onPaint;
    };

    int getCurrentPage() const noexcept { return currentPage; }
    zr::manual::ManualView* getManual() const noexcept { return manual.get(); }
    const juce::String& getHoverText() const noexcept { return hoverText; }
    Backdrop& getBackdrop() noexcept { return backdrop; }

private:
    void stepPreset (int step);
    void showPresetMenu();
    void savePreset();
    void paintSurface (juce::Graphics& g);
    void repaintChangedReadings();
    void paintBackdrop (juce::Graphics& g);
    void drawMeter (juce::Graphics& g, float x, const juce::String& label, float level);
    /** The surface, or the manual over it, while the window shows; neither while it is hidden. */
    void showSurfaceOrManual();
    void setWindowHidden (bool hidden);
    void startSnapshotMode();
    void writeSnapshot (const juce::String& path, bool manualFlag);

    NimbraProcessor& processorRef;
    zr::nb::ui::LookAndFeelNb lookAndFeel; // before every component, so it outlives them all
    Backdrop backdrop;
    // The controls' poll sleeps while none shows: the surface wakes it when it shows again.
    juce::SharedResourcePointer<zr::nb::ui::PollClock> pollClock;
    zr::nb::ui::ShowingWatcher surfaceShowing { backdrop, [this] (bool showing)
    {
        if (showing)
            pollClock->wake();
    } };
    zr::nb::ui::SimplePage simplePage;
    zr::nb::ui::AdvancedPage advancedPage;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton presetNameButton;
    juce::TextButton saveButton { "Save" };
    juce::TextButton simpleButton { "Simple" };
    juce::TextButton advancedButton { "Advanced" };
    juce::TextButton manualButton { "Manual" };
    std::unique_ptr<zr::manual::ManualView> manual;
    juce::String hoverText;
    juce::Rectangle<int> helpArea;
    int currentPage = 0;
    bool windowHidden = false; // by the host, which JUCE does not know

    // What the timer last had painted, so that it repaints only what has changed since.
    zr::nb::ui::MeterBar shownInputBar { -1.0f, {} }, shownOutputBar { -1.0f, {} };
    juce::String shownIdleText;

    // The surface as it was when the manual covered it, shown faintly through the manual.
    zr::nb::ui::StillPicture coveredSurface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraEditor)
};
