// What the editor draws with its look: every menu it opens, and toggled buttons whose text can be read.
#include "../ui/UiTestSupport.h"
#include "EditorOnScreen.h"
#include "LookAndFeelNb.h"
#include "Palette.h"

namespace
{
/** The menu that has just opened: drawn by the editor's look, its ground in panel light. */
void expectDrawnInTheEditorsLook (juce::Component& menu, const juce::String& opener)
{
    EXPECT_NE (dynamic_cast<zr::nb::ui::LookAndFeelNb*> (&menu.getLookAndFeel()), nullptr) << opener;
    const auto picture = menu.createComponentSnapshot (menu.getLocalBounds());
    EXPECT_EQ (commonestColour (picture), zr::nb::ui::palette::panelLight) << opener;
}

TEST_F (EditorOnScreen, EveryMenuIsDrawnInTheEditorsLook)
{
    editor->setPage (1);
    const auto boxes = choiceBoxes (editor->getBackdrop());
    // Sync, Pitch Scale, the two LFOs' Target, Sync and Shape, Delay Sync and MIDI Mode.
    ASSERT_EQ (boxes.size(), 10u);

    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    const auto opensAMenu = [&] (const juce::String& opener, const std::function<void()>& open)
    {
        open();
        deliverPendingMessages();
        ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1) << opener;
        auto& menu = newestWindow();
        expectDrawnInTheEditorsLook (menu, opener);
        menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        deliverPendingMessages();
    };

    opensAMenu ("the preset name", [this] { presetNameButton().triggerClick(); });
    for (auto* box : boxes)
        opensAMenu (box->getLabel(), [box] { zr::nb::ui::test::click (*box); });
}

TEST_F (EditorOnScreen, ToggledButtonsStandOutFromTheirFill)
{
    constexpr double readable = 4.5; // WCAG AA for text of this size

    EXPECT_GE (paintedTextContrast (*editor, topBarButton ("Simple")), readable);
    editor->setPage (1);
    EXPECT_GE (paintedTextContrast (*editor, topBarButton ("Advanced")), readable);

    editor->showManual (true);
    auto* manual = editor->getManual();
    ASSERT_NE (manual, nullptr);
    for (const juce::String language : { "en", "es" })
    {
        manual->setLanguage (language);
        auto* selected = findChild<juce::TextButton> (*manual, language.toUpperCase());
        ASSERT_NE (selected, nullptr);
        ASSERT_TRUE (selected->getToggleState());
        EXPECT_GE (paintedTextContrast (*editor, *selected), readable) << language;
    }
}
} // namespace
