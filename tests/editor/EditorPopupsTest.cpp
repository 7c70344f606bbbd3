// Menus and dialogs close with the editor that opened them, and their answers then do nothing.
#include "../ui/UiTestSupport.h"
#include "EditorOnScreen.h"

namespace
{
TEST_F (EditorOnScreen, MenusAndDialogsCloseWithTheEditorAndTheirAnswersDoNothing)
{
    // A file where the preset folder should be, for the alert of a failed save.
    const auto blocker = testHome.home.getChildFile ("blocker");
    // A file named like a folder leaves no way to create "Presets" under it, so saving there
    // fails.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    // Each case opens exactly one more visible window: the failure alert replaces the save dialog
    // it comes from.
    const struct
    {
        const char* popup;
        std::function<void()> open;
    } cases[] = {
        { "preset menu", [this] { presetNameButton().triggerClick(); } },
        { "choice menu", [this]
          {
              editor->setPage (1);
              zr::nb::ui::test::click (*choiceBoxes (editor->getBackdrop()).front());
          } },
        { "save dialog", [this] { topBarButton ("Save").triggerClick(); } },
        { "failure alert", [this, blocker]
          {
              processor.setPresetFolder (blocker.getChildFile ("Presets"));
              topBarButton ("Save").triggerClick();
              deliverPendingMessages();
              // Return presses Save; the save fails and the failure alert opens in place of the
              // dialog.
              pressOnAlert (*frontAlert(), juce::KeyPress::returnKey);
          } },
    };

    for (const auto& c : cases)
    {
        open();
        // A load would change this name, and a save would write Before.json, so both show below.
        processor.presetName.set ("Before");
        const int windowsBefore = visibleWindows();
        c.open();
        deliverPendingMessages();
        ASSERT_EQ (visibleWindows(), windowsBefore + 1) << c.popup << " is open";

        // The checks run before any messages are delivered: popups must close while the editor is
        // deleted, and the editor's own window also goes, hence windowsBefore - 1.
        editor.reset();
        EXPECT_EQ (visibleWindows(), windowsBefore - 1) << c.popup << " closes with the editor";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << c.popup;

        // Delivering messages lets JUCE delete menu windows and run their callbacks, which then
        // receive 0.
        deliverPendingMessages();
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore - 1) << c.popup << " is deleted";
        EXPECT_EQ (processor.presetName.get(), "Before") << c.popup << ": nothing loaded or saved";
        EXPECT_FALSE (testHome.presetFolder().getChildFile ("Before.json").exists()) << c.popup;
    }
}
} // namespace
