// The editor window: layout and scaling, the top bar's buttons, pages, the manual and the refresh timer.
#include "NimbraEditor.h"

#include "EmbeddedManual.h"
#include "HiddenWindow.h"
#include "Palette.h"
#include "PresetDialogs.h"
#include "PresetLibrary.h"
#include "PresetMenu.h"

namespace
{
constexpr int minimumWidth = NimbraEditor::designWidth / 2, minimumHeight = NimbraEditor::designHeight / 2;
constexpr int maximumWidth = NimbraEditor::designWidth * 3 / 2, maximumHeight = NimbraEditor::designHeight * 3 / 2;
constexpr int initialWidth = 1054, initialHeight = 663; // 85 % of the design size
constexpr int repaintPeriodMs = 125;
// While the host hides the window, the timer only looks twice a second whether it shows again,
// should no paint tell first.
constexpr int hiddenCheckPeriodMs = 500;

const juce::Rectangle<int> pageArea { 0, 60, 1240, 690 };
const juce::Rectangle<int> helpBarArea { 0, 750, 1240, 30 };
} // namespace

NimbraEditor::NimbraEditor (NimbraProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      processorRef (processor),
      simplePage (processor),
      advancedPage (processor)
{
    setLookAndFeel (&lookAndFeel);
    // Every pixel is painted, by the ground, the backdrop or the still picture of it: nothing
    // behind the editor need paint.
    setOpaque (true);

    backdrop.onPaint = [this] (juce::Graphics& g) { paintBackdrop (g); };
    backdrop.setOpaque (true);
    addAndMakeVisible (backdrop);
    backdrop.setSize (designWidth, designHeight);

    backdrop.addChildComponent (simplePage);
    backdrop.addChildComponent (advancedPage);
    for (auto* button : { &prevButton, &presetNameButton, &nextButton, &saveButton,
                          &simpleButton, &advancedButton, &manualButton })
        backdrop.addAndMakeVisible (button);

    prevButton.onClick = [this] { stepPreset (-1); };
    presetNameButton.onClick = [this] { showPresetMenu(); };
    nextButton.onClick = [this] { stepPreset (1); };
    saveButton.onClick = [this] { savePreset(); };
    simpleButton.onClick = [this] { setPage (0); };
    advancedButton.onClick = [this] { setPage (1); };
    manualButton.onClick = [this] { showManual (manual == nullptr); };

    processorRef.onPresetChanged = [this] { refresh(); };

    setPage (0);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
    setSize (initialWidth, initialHeight);

    startTimer (repaintPeriodMs);
    startSnapshotMode();
}

NimbraEditor::~NimbraEditor()
{
    processorRef.onPresetChanged = nullptr;
    closePopups(); // while the controls their answers would reach still exist
    manual.reset();
    setLookAndFeel (nullptr);
}

void NimbraEditor::resized()
{
    const float scale = static_cast<float> (getWidth()) * (1.0f / designWidth);
    backdrop.setTransform (juce::AffineTransform::scale (scale));

    manualButton.setBounds (1130, 13, 96, 34);
    advancedButton.setBounds (manualButton.getX() - 116, 13, 104, 34);
    simpleButton.setBounds (advancedButton.getX() - 94, 13, 90, 34);
    prevButton.setBounds (300, 13, 34, 34);
    presetNameButton.setBounds (338, 13, 230, 34);
    nextButton.setBounds (572, 13, 34, 34);
    saveButton.setBounds (612, 13, 64, 34);

    simplePage.setBounds (pageArea);
    advancedPage.setBounds (pageArea);
    helpArea = helpBarArea;

    if (manual != nullptr)
        manual->setBounds (getLocalBounds());
}

void NimbraEditor::timerCallback()
{
    // A host may hide the window without a word (Ardour does when its plug-in window closes).
    if (zr::nb::ui::isInHiddenWindow (*this) != windowHidden)
        setWindowHidden (! windowHidden);
    if (windowHidden)
        return;

    if (processorRef.presetName.get() != presetNameButton.getButtonText())
        presetNameButton.setButtonText (processorRef.presetName.get());

    repaintChangedReadings();
}

void NimbraEditor::setPage (int page)
{
    currentPage = juce::jlimit (0, 1, page);
    simplePage.setVisible (currentPage == 0);
    advancedPage.setVisible (currentPage == 1);
    simpleButton.setToggleState (currentPage == 0, juce::dontSendNotification);
    advancedButton.setToggleState (currentPage == 1, juce::dontSendNotification);
    refresh();
}

void NimbraEditor::refresh()
{
    presetNameButton.setButtonText (processorRef.presetName.get());
    simplePage.refresh();
    advancedPage.refresh();
    backdrop.repaint();
}

void NimbraEditor::showHoverText (const juce::String& text)
{
    hoverText = text;
    backdrop.repaint (helpArea);
}

void NimbraEditor::showManual (bool open)
{
    if (! open)
    {
        manual.reset();
        manualButton.setToggleState (false, juce::dontSendNotification);
        showSurfaceOrManual();
        coveredSurface.release();
        return;
    }

    using namespace zr::nb::ui::palette;
    auto viewer = zr::manual::makeEmbedded ({ background, panel, text, dim, coral, outline });

    // The viewer calls this from inside its own click or key handling: it must outlive the call.
    viewer->onClose = [safeThis = juce::Component::SafePointer<NimbraEditor> (this)]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->showManual (false);
        });
    };

    addChildComponent (*viewer);
    viewer->setBounds (getLocalBounds());
    manual = std::move (viewer);
    showSurfaceOrManual();
    manual->grabKeyboardFocus();
    manualButton.setToggleState (true, juce::dontSendNotification);
}

void NimbraEditor::showSurfaceOrManual()
{
    // Nothing beneath the manual paints or animates while it covers the surface, and nothing at
    // all while the window is hidden.
    backdrop.setVisible (! windowHidden && manual == nullptr);
    if (manual != nullptr)
        manual->setVisible (! windowHidden);
}

void NimbraEditor::setWindowHidden (bool hidden)
{
    windowHidden = hidden;
    showSurfaceOrManual();
    startTimer (hidden ? hiddenCheckPeriodMs : repaintPeriodMs);
}

void NimbraEditor::stepPreset (int step)
{
    const int target = neighbourPresetIndex (processorRef.currentPresetIndex(), step, static_cast<int> (processorRef.presets().size()));
    if (target >= 0)
        processorRef.loadPreset (target);
}

void NimbraEditor::showPresetMenu()
{
    // The answer comes later, when this editor may have gone.
    const juce::Component::SafePointer<NimbraEditor> safeThis (this);
    auto loadChoice = [safeThis] (int result)
    {
        if (safeThis != nullptr && result > 0)
            safeThis->processorRef.loadPreset (result - 1);
    };

    auto menu = zr::nb::ui::buildPresetMenu (processorRef.presets(), processorRef.currentPresetIndex());
    showMenu (std::move (menu), presetNameButton, std::move (loadChoice));
}

void NimbraEditor::savePreset()
{
    const juce::Component::SafePointer<NimbraEditor> safeThis (this);
    auto saveAs = [safeThis] (const juce::String& name)
    {
        if (safeThis == nullptr)
            return;

        auto& processor = safeThis->processorRef;
        if (! processor.saveUserPreset (name))
            safeThis->keepDialog (zr::nb::ui::showSaveFailedAlert (*safeThis, processor.getPresetFolder()));
    };

    keepDialog (zr::nb::ui::showSavePresetDialog (*this, processorRef.presetName.get(), std::move (saveAs)));
}
