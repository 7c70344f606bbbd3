// The editor's window: layout at any size, pages, the manual, "<" and ">", the refresh of the preset
// name, hover texts per window, and callbacks that arrive after the editor has gone.
#include "AdvancedPage.h"
#include "Bound.h"
#include "EditorTestSupport.h"
#include "NimbraEditor.h"
#include "Palette.h"
#include "PresetDialogs.h"
#include "PresetTestHome.h"
#include "SimplePage.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace
{
class EditorShell : public ::testing::Test
{
protected:
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    NimbraProcessor processor;
    // The editor is held by pointer so a test can destroy it early with reset() and then check
    // what callbacks arriving afterwards do; it is built after the processor it is constructed
    // from.
    std::unique_ptr<NimbraEditor> editor = std::make_unique<NimbraEditor> (processor);

    void SetUp() override
    {
        // Shown and given a native window so that clicks, menus and alerts behave as on screen; no
        // message loop runs here, so each test delivers messages itself.
        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    juce::TextButton& button (const juce::String& text)
    {
        // Searches the backdrop's whole tree by button text; EXPECT_NE makes a failing test name
        // the button it could not find.
        auto* found = findChild<juce::TextButton> (editor->getBackdrop(), text);
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    /** Runs the message loop, timers included, for a while. */
    static void runMessagesFor (int milliseconds)
    {
        // A deadline on the millisecond counter: at counter 1000 with 300 ms the loop runs until
        // 1300, delivering messages and sleeping 5 ms each turn, so timers get about sixty chances
        // to fire.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            deliverPendingMessages();
            juce::Thread::sleep (5);
        }
    }

    void click (const juce::String& text)
    {
        // triggerClick only posts the click as a message, so delivering pending messages makes the
        // button's handler run before click returns.
        button (text).triggerClick();
        deliverPendingMessages();
    }

    // The preset-name button is found by position because its text changes with every preset; x
    // stays 338 at any window size because only the backdrop's transform scales.
    juce::TextButton& presetNameButton()
    {
        // The only button placed at x 338 in design units.
        for (auto* child : editor->getBackdrop().getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getX() == 338)
                return *b;
        // Throwing fails the calling test instead of returning a reference to nothing.
        throw std::runtime_error ("no preset-name button");
    }
};

TEST_F (EditorShell, TheProcessorOpensThisEditor)
{
    // The unique_ptr deletes the editor at the end of the test, and editorBeingDeleted is called
    // before that so the processor stops referring to it first.
    const std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<NimbraEditor*> (opened.get()), nullptr);
    processor.editorBeingDeleted (opened.get());
}

TEST_F (EditorShell, OpensAt85PercentWithinItsLimitsAndScalesTheDesignSurfaceByWidth)
{
    // 85 percent of the 1240 by 780 design: 1240 × 0.85 = 1054 and 780 × 0.85 = 663; the limits
    // are half and one and a half times the design.
    EXPECT_EQ (editor->getWidth(), 1054);
    EXPECT_EQ (editor->getHeight(), 663);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 620);
    EXPECT_EQ (constrainer->getMinimumHeight(), 390);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1860);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1170);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1240.0 / 780.0);

    // Bounds in design units, expected unchanged at every window size.
    const std::pair<const char*, juce::Rectangle<int>> buttons[] = {
        { "<", { 300, 13, 34, 34 } },       { ">", { 572, 13, 34, 34 } },
        { "Save", { 612, 13, 64, 34 } },     { "Simple", { 920, 13, 90, 34 } },
        { "Advanced", { 1014, 13, 104, 34 } }, { "Manual", { 1130, 13, 96, 34 } },
    };
    // The design size, the opening size, the minimum and the maximum.
    for (const auto& [width, height] : { std::pair (1240, 780), std::pair (1054, 663), std::pair (620, 390), std::pair (1860, 1170) })
    {
        editor->setSize (width, height);
        auto& backdrop = editor->getBackdrop();
        EXPECT_EQ (backdrop.getBounds(), juce::Rectangle<int> (0, 0, 1240, 780));
        // The scale follows the width alone: 620 gives 0.5 and 1860 gives 1.5, which the fixed
        // aspect ratio keeps consistent with the height.
        EXPECT_EQ (backdrop.getTransform(), juce::AffineTransform::scale ((float) width * (1.0f / 1240.0f))) << width;

        for (const auto& [text, bounds] : buttons)
            EXPECT_EQ (button (text).getBounds(), bounds) << text << " at width " << width;
        EXPECT_EQ (presetNameButton().getBounds(), juce::Rectangle<int> (338, 13, 230, 34));
        for (auto* page : { (juce::Component*) findChild<zr::nb::ui::SimplePage> (backdrop),
                            (juce::Component*) findChild<zr::nb::ui::AdvancedPage> (backdrop) })
            EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 60, 1240, 690));
    }
}

TEST_F (EditorShell, PagesFollowTheButtonsAndClampedValues)
{
    auto* simple = findChild<zr::nb::ui::SimplePage> (editor->getBackdrop());
    auto* advanced = findChild<zr::nb::ui::AdvancedPage> (editor->getBackdrop());
    // Checks that the current page, both pages' visibility and both buttons' toggle states agree.
    const auto expectPage = [&] (int page, const char* why)
    {
        EXPECT_EQ (editor->getCurrentPage(), page) << why;
        EXPECT_EQ (simple->isVisible(), page == 0) << why;
        EXPECT_EQ (advanced->isVisible(), page == 1) << why;
        EXPECT_EQ (button ("Simple").getToggleState(), page == 0) << why;
        EXPECT_EQ (button ("Advanced").getToggleState(), page == 1) << why;
    };

    expectPage (0, "at first");
    click ("Advanced");
    expectPage (1, "Advanced clicked");
    click ("Advanced");
    expectPage (1, "clicked again: the editor alone toggles the buttons");
    click ("Simple");
    expectPage (0, "Simple clicked");
    // Out-of-range pages are clamped: 7 shows the last page, 1, and -3 shows the first, 0.
    editor->setPage (7);
    expectPage (1, "7");
    editor->setPage (-3);
    expectPage (0, "-3");
}

TEST_F (EditorShell, TheManualCoversTheWindowAndClosesAtOnceOrThroughThePostedCall)
{
    click ("Manual");
    auto* manual = editor->getManual();
    ASSERT_NE (manual, nullptr);
    // As a child of the editor rather than of the scaled backdrop, the manual fills the window's
    // own pixels and follows a resize, as the 700 by 440 check shows.
    EXPECT_EQ (manual->getParentComponent(), editor.get()) << "unscaled, above the backdrop";
    EXPECT_EQ (manual->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (button ("Manual").getToggleState());

    editor->setSize (700, 440);
    EXPECT_EQ (manual->getBounds(), juce::Rectangle<int> (0, 0, 700, 440));

    click ("Manual");
    EXPECT_EQ (editor->getManual(), nullptr);
    EXPECT_FALSE (button ("Manual").getToggleState());

    // Escape runs the viewer's close handler from inside its own key handling: it closes later.
    click ("Manual");
    editor->getManual()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Still open right after the key press, which shows the close was deferred; one delivery of
    // messages removes it.
    EXPECT_NE (editor->getManual(), nullptr);
    deliverPendingMessages();
    EXPECT_EQ (editor->getManual(), nullptr);
    EXPECT_FALSE (button ("Manual").getToggleState());

    // A close still pending when the editor goes reaches nothing.
    click ("Manual");
    editor->getManual()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    editor.reset();
    // Passes when delivering the deferred close after the editor is destroyed neither crashes nor
    // touches the destroyed editor.
    deliverPendingMessages();
}

TEST_F (EditorShell, PreviousAndNextWrapAroundTheListAndStayInsideIt)
{
    const int n = static_cast<int> (processor.presets().size());
    ASSERT_GT (n, 2);

    const struct
    {
        int program;
        const char* button;
        int loaded;
    } cases[] = {
        { 0, "<", n - 1 },
        { n - 1, ">", 0 },
        { 3, ">", 4 },
        { 3, "<", 2 },
        { INT_MAX, ">", 1 }, // a restored program outside the list counts as the first
        { -5, "<", n - 1 },
    };
    for (const auto& c : cases)
    {
        // Sets the program directly, without loading it, so each click starts from exactly this
        // index.
        processor.currentProgram = c.program;
        click (c.button);
        // INT_MAX counts as 0, so ">" loads 1; -5 counts as 0, so "<" wraps round to n - 1.
        EXPECT_EQ (processor.currentPresetIndex(), c.loaded) << c.button << " from " << c.program;
        EXPECT_EQ (presetNameButton().getButtonText(), processor.presets()[(size_t) c.loaded].name);
    }

    // With an empty list neither button may load anything, so the name set just before must
    // remain.
    processor.publishPresets ({});
    processor.presetName.set ("Kept");
    for (const char* text : { "<", ">" })
    {
        click (text);
        EXPECT_EQ (processor.presetName.get(), "Kept") << text << " on an empty list";
    }
}

TEST_F (EditorShell, ThePresetNameReachesItsButtonThroughTheRefreshOrTheTimer)
{
    EXPECT_EQ (presetNameButton().getButtonText(), "Init");

    // The button follows at once, with no message loop running, through the processor's
    // onPresetChanged callback, which the editor clears when it is destroyed.
    processor.setCurrentProgram (4); // as a host would
    EXPECT_EQ (presetNameButton().getButtonText(), processor.presets()[4].name);

    // Setting the name alone fires no callback, so it reaches the button only on a timer tick;
    // calling timerCallback directly runs one tick.
    processor.presetName.set ("Renamed quietly");
    editor->timerCallback();
    EXPECT_EQ (presetNameButton().getButtonText(), "Renamed quietly");

    editor.reset();
    EXPECT_FALSE (processor.onPresetChanged) << "the editor disconnects itself";
}

TEST_F (EditorShell, HoverTextStaysInTheWindowThatHoldsTheControl)
{
    // A second processor and editor show that hover text does not leak from one window to the
    // other.
    NimbraProcessor otherProcessor;
    auto other = std::make_unique<NimbraEditor> (otherProcessor);

    const auto hover = [] (NimbraEditor& target, bool enter)
    {
        auto* control = findChild<zr::nb::ui::Bound> (target.getBackdrop());
        const auto at = control->getLocalBounds().getCentre().toFloat();
        // A synthesised event at the control's centre; the hover handlers are called directly
        // rather than through real mouse movement.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      control, control, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        enter ? control->mouseEnter (event) : control->mouseExit (event);
        // The label is what the editor's hover text must begin with, followed by ": ".
        return control->getLabel();
    };

    const auto label = hover (*editor, true);
    EXPECT_TRUE (editor->getHoverText().startsWith (label + ": "));
    EXPECT_EQ (other->getHoverText(), "");

    hover (*other, true);
    EXPECT_TRUE (other->getHoverText().startsWith (label + ": "));
    hover (*editor, false);
    EXPECT_EQ (editor->getHoverText(), "");
    EXPECT_NE (other->getHoverText(), "");

    // Closing one window leaves the other's help bar working.
    editor.reset();
    hover (*other, false);
    EXPECT_EQ (other->getHoverText(), "");
    hover (*other, true);
    EXPECT_NE (other->getHoverText(), "");
    // The process-wide callback is empty even with one editor still open, so that editor's hover
    // text reached it without going through that callback.
    EXPECT_FALSE (zr::nb::ui::hoverCallback()) << "the process-wide sink stays for controls outside an editor";
}

/** The newest desktop window: the deepest open menu. */
juce::Component& newestWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    // Takes the desktop's last component as the newest window.
    return *desktop.getComponent (desktop.getNumComponents() - 1);
}

/** Opens the first category of the open menu and highlights its first preset. */
juce::Component& openFirstSubmenu()
{
    auto& menu = newestWindow();
    // Down highlights the first category and Right opens its submenu, which appears as a newer
    // desktop window.
    menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    return newestWindow();
}

TEST_F (EditorShell, ThePresetMenuLoadsTheChosenPreset)
{
    // The count of desktop windows shows the menu opening, one more, and closing, back to this
    // count.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    presetNameButton().triggerClick();
    deliverPendingMessages();
    ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1) << "the menu is open";

    auto& submenu = openFirstSubmenu();
    // Return picks the highlighted preset, which the checks expect to be preset 0.
    submenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverPendingMessages();
    EXPECT_EQ (processor.presetName.get(), processor.presets()[0].name);
    EXPECT_EQ (presetNameButton().getButtonText(), processor.presets()[0].name);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is closed";
}

TEST_F (EditorShell, TheHelpBarShowsTheHoverTextInPlaceOfTheIdleSentence)
{
    // Pixels of the help bar drawn exactly in a colour: the cores of the letters.
    const auto lettersIn = [this] (juce::Colour colour)
    {
        auto& backdrop = editor->getBackdrop();
        // The help bar's design area, y 750 and 30 high, drawn at scale 2 so that letter cores are
        // filled in exactly the palette colour; blended edges do not match and are not counted.
        const auto image = backdrop.createComponentSnapshot ({ 0, 750, 1240, 30 }, false, 2.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    };

    // The idle sentence is drawn in the faint colour and hover text in the text colour; each state
    // must show none of the other's colour.
    EXPECT_GT (lettersIn (zr::nb::ui::palette::faint), 0) << "the idle sentence";
    EXPECT_EQ (lettersIn (zr::nb::ui::palette::text), 0);

    editor->showHoverText ("Size: length of each grain");
    EXPECT_GT (lettersIn (zr::nb::ui::palette::text), 0) << "the hover text";
    EXPECT_EQ (lettersIn (zr::nb::ui::palette::faint), 0);
}

TEST_F (EditorShell, SaveStoresTheNameAndAFailedSaveIsShown)
{
    click ("Save");
    auto* dialog = frontAlert();
    ASSERT_NE (dialog, nullptr);
    // The dialog offers the current preset name; the padded name typed next is saved trimmed, both
    // as the file name and as the preset name.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Init");
    dialog->getTextEditor ("name")->setText ("  Evening Haze ");
    pressOnAlert (*dialog, juce::KeyPress::returnKey);
    EXPECT_TRUE (testHome.presetFolder().getChildFile ("Evening Haze.json").existsAsFile());
    EXPECT_EQ (presetNameButton().getButtonText(), "Evening Haze");
    EXPECT_EQ (frontAlert(), nullptr);

    // A file where the preset folder should be: nothing can be written there.
    const auto blocker = testHome.home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // A folder below a plain file cannot be created, so the save must fail.
    processor.setPresetFolder (blocker.getChildFile ("Presets"));
    const auto presetsBefore = processor.presets().size();

    click ("Save");
    pressOnAlert (*frontAlert(), juce::KeyPress::returnKey);

    auto* alert = dynamic_cast<zr::nb::ui::EditorAlert*> (frontAlert());
    ASSERT_NE (alert, nullptr) << "the failure is reported";
    // The message gives the folder's full path on a second line.
    EXPECT_EQ (alert->getMessage(), "The preset could not be saved.\n" + blocker.getChildFile ("Presets").getFullPathName());
    // A failed save leaves both the preset list and the current name as they were.
    EXPECT_EQ (processor.presets().size(), presetsBefore);
    EXPECT_EQ (processor.presetName.get(), "Evening Haze");
    pressOnAlert (*alert, juce::KeyPress::returnKey);
    EXPECT_EQ (frontAlert(), nullptr);
}

TEST_F (EditorShell, SnapshotStepsThatFindTheEditorGoneDoNothing)
{
    const auto picture = testHome.home.getChildFile ("shot.png");
    // The variables are set only around the constructor and unset right after it, so that no later
    // editor sees them.
    setenv ("NIMBRA_SNAPSHOT", picture.getFullPathName().toRawUTF8(), 1);
    setenv ("NIMBRA_WAIT", "0", 1);
    setenv ("NIMBRA_FREEZE_AT", "0", 1);
    setenv ("NIMBRA_PRESET", "2", 1);
    editor = std::make_unique<NimbraEditor> (processor);
    for (auto* name : { "NIMBRA_SNAPSHOT", "NIMBRA_WAIT", "NIMBRA_FREEZE_AT", "NIMBRA_PRESET" })
        unsetenv (name);

    editor.reset();
    // 900 ms of messages gives any scheduled steps time to run; after reset none may write the
    // picture, load preset 2 or turn freeze on.
    runMessagesFor (900);

    EXPECT_FALSE (picture.exists());
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_EQ (processor.apvts.getRawParameterValue ("freeze")->load(), 0.0f);
}
} // namespace
