/*
 * Tests the manual viewer component without a native window. Each test builds a ManualView from a
 * map of language codes to markdown text and sizes it. It then drives the view through its public
 * methods (setLanguage, keyPressed, mouseDown, mouseWheelMove and the buttons' onClick handlers).
 * It checks layout rectangles, viewport scroll positions, toggle states and the sidebar's painted
 * pixels. Sidebar rows get click rectangles only when painted, so helpers take a snapshot before
 * reading or clicking rows, and a custom cached image records repaint requests so repainting can
 * be checked.
 */
#include "ManualView.h"
#include "ManualTestSupport.h"

#include <gtest/gtest.h>

using zr::manual::ManualView;

namespace
{
using Pages = std::map<juce::String, juce::String>;

// Builds one H2 section of twelve long paragraphs, so three sections make a page much taller than
// the default 780-pixel view and the viewport has room to scroll.
juce::String longSection (const juce::String& heading)
{
    juce::String text ("## " + heading + "\n\n");

    for (int i = 0; i < 12; ++i)
        text << "A paragraph of the section called " << heading << ", long enough to fill a few lines of the "
             << "page at the width of the text column, so that the page needs to scroll.\n\n";

    return text;
}

// One H1, a short intro and three H2 sections give a contents list of four entries: the title at
// index 0, then First, Second and Third at 1 to 3.
juce::String longManual (const juce::String& title)
{
    return "# " + title + "\n\nIntro.\n\n" + longSection ("First") + longSection ("Second") + longSection ("Third");
}

/** One H1 and twenty long H2 chapters, as many as the real manual has. */
juce::String manualOfTwentyChapters()
{
    juce::String text ("# Manual\n\nIntro.\n\n");

    // Chapters are numbered from 1, so the contents list ends with 21 entries: the H1 followed by
    // Chapter 1 to Chapter 20.
    for (int i = 1; i <= 20; ++i)
        text << longSection ("Chapter " + juce::String (i));

    return text;
}

// The image loader returns an empty image for any name; the default 1240 x 780 size is the one the
// layout and key-step expectations below are written against.
std::unique_ptr<ManualView> makeView (Pages pages, int width = 1240, int height = 780)
{
    auto view = std::make_unique<ManualView> (std::move (pages), [] (const juce::String&) { return juce::Image(); },
                                              zr::manual::test::editorTheme());
    view->setSize (width, height);
    return view;
}

// Searches only the view's direct children for a text button with exactly this label; throwing
// instead of returning null makes a missing button fail the test with its label in the message.
juce::TextButton& button (ManualView& view, const juce::String& text)
{
    for (auto* child : view.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return *b;

    throw std::runtime_error ("no button " + text.toStdString());
}

// Builds a single click with no modifiers at the given position; the event component is always the
// view, while the originator is passed separately so tests can say whether the event started on
// the view, its viewport or its page.
juce::MouseEvent mouseEvent (juce::Component& view, juce::Component& origin, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &view, &origin, now, position, now, 1, false);
}

// In JUCE a negative deltaY is a downward wheel movement, so this notch scrolls the page towards
// its end.
juce::MouseWheelDetails wheelDown()
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    return wheel;
}

/** The sidebar as painted now; painting it sets the rows' click rectangles. */
juce::Image paintSidebar (ManualView& view)
{
    // The snapshot covers only the left strip, ManualView::sidebarWidth pixels wide, and is
    // returned for pixel checks; callers that only need the row rectangles discard it.
    return view.createComponentSnapshot (view.getLocalBounds().withWidth (ManualView::sidebarWidth));
}

/** Whether the sidebar row lies wholly inside the view, as painted now. */
bool rowShown (ManualView& view, size_t row)
{
    // Repainting first refreshes the row rectangles, which are otherwise empty or out of date
    // after a scroll.
    paintSidebar (view);
    return view.getLocalBounds().contains (view.getContentsRows()[row]);
}

/** The number of accent-coloured pixels in a sidebar row's title: the current row is drawn in it. */
int accentPixelsInRow (ManualView& view, size_t row)
{
    const auto image = paintSidebar (view);
    // Only the part of the row inside the view is scanned, so a row partly scrolled out of sight
    // never reads outside the snapshot.
    const auto rect = view.getContentsRows()[row].getIntersection (view.getLocalBounds());
    int accentPixels = 0;

    // Columns 18 to 217 of each pixel row in the clipped rectangle are checked.
    for (int y = rect.getY(); y < rect.getBottom(); ++y)
        for (int x = 18; x < 218; ++x)
        {
            // Only the accent colour is warm: its red stands well above its blue.
            const auto pixel = image.getPixelAt (x, y);
            accentPixels += pixel.getRed() - pixel.getBlue() > 60 ? 1 : 0;
        }

    return accentPixels;
}

// The close button's label, built from UTF-8 bytes so the comparison with the button's text is
// exact.
const juce::String closeText = juce::String::fromUTF8 ("\xc3\x97");

// At 1240 wide the buttons sit at y 12 near the right edge: close from 1194 to 1228, ES from 1142
// to 1188, EN from 1092 to 1138; the viewport starts at x 230, after the sidebar, and gets 1240 -
// 230 = 1010 pixels, which also becomes the page width.
TEST (ManualView, LaysOutButtonsAndViewportAt1240)
{
    auto view = makeView ({ { "en", "# Manual" } });

    EXPECT_EQ (button (*view, closeText).getBounds(), juce::Rectangle<int> (1194, 12, 34, 30));
    EXPECT_EQ (button (*view, "ES").getBounds(), juce::Rectangle<int> (1142, 12, 46, 30));
    EXPECT_EQ (button (*view, "EN").getBounds(), juce::Rectangle<int> (1092, 12, 46, 30));
    EXPECT_EQ (view->getViewport().getBounds(), juce::Rectangle<int> (230, 0, 1010, 780));
    EXPECT_EQ (view->getPage().getWidth(), 1010);
}

// A view narrower than the sidebar puts the viewport at its right edge, x 200, with zero width
// rather than a negative one.
TEST (ManualView, SidebarFillsANarrowView)
{
    auto view = makeView ({ { "en", "# Manual" } }, 200, 300);
    EXPECT_EQ (view->getViewport().getBounds(), juce::Rectangle<int> (200, 0, 0, 300));
}

// A higher child index means the component lies in front, so the buttons stay clickable where they
// overlap the viewport's area.
TEST (ManualView, ButtonsLieAboveTheViewport)
{
    auto view = makeView ({ { "en", "# Manual" } });
    const auto viewportIndex = view->getIndexOfChildComponent (&view->getViewport());

    for (const auto& text : { juce::String ("EN"), juce::String ("ES"), closeText })
        EXPECT_GT (view->getIndexOfChildComponent (&button (*view, text)), viewportIndex) << text;
}

// One row of the language table: the platform's user language string, whether a Spanish page
// exists, and the language code expected to be shown first.
struct LanguageCase
{
    const char* userLanguage;
    bool hasSpanish;
    const char* shown;
};

// Spanish is chosen for "es" in any case, with a region after "-" or "_", and for names of Spanish
// in English or in Spanish; every other case gives English, including other codes, names that
// merely begin with "es" ("est", "esx", "Estonian", "Esperanto"), an empty string, and "es" when
// no Spanish page exists.
TEST (ManualView, FirstLanguageFollowsTheUserLanguage)
{
    // Windows and macOS give ISO codes, glibc gives the language's English name ("Estonian" for
    // an Estonian desktop), and a name may come in the language itself.
    const LanguageCase cases[] = {
        { "es", true, "es" },       { "ES", true, "es" },       { "es-AR", true, "es" },
        { "es_MX", true, "es" },    { "Spanish", true, "es" },  { "European Spanish", true, "es" },
        { "Espa\xc3\xb1ol", true, "es" },
        { "en", true, "en" },       { "de", true, "en" },       { "", true, "en" },
        { "English", true, "en" },  { "es", false, "en" },      { "Estonian", true, "en" },
        { "est", true, "en" },      { "et", true, "en" },       { "Esperanto", true, "en" },
        { "esx", true, "en" },
    };

    for (const auto& c : cases)
    {
        // Each case gets fresh pages: English always, and Spanish only when hasSpanish is set.
        Pages pages { { "en", "# English" } };

        if (c.hasSpanish)
            pages["es"] = "# Spanish";

        EXPECT_EQ (ManualView::initialLanguage (juce::String::fromUTF8 (c.userLanguage), pages), c.shown)
            << c.userLanguage << (c.hasSpanish ? " with" : " without") << " a Spanish page";
    }
}

// Switching to Spanish rebuilds the contents from the Spanish page, its H1 and one H2, and toggles
// only ES; the unknown code "fr" leaves English shown with EN toggled and still resets the
// 500-pixel scroll made just before to 0.
TEST (ManualView, SetLanguageShowsThatPageAndTogglesItsButton)
{
    auto view = makeView ({ { "en", longManual ("English") }, { "es", "# Manual de Nimbra\n\n## Uno" } });

    view->setLanguage ("es");
    EXPECT_EQ (view->getLanguage(), "es");
    EXPECT_TRUE (button (*view, "ES").getToggleState());
    EXPECT_FALSE (button (*view, "EN").getToggleState());
    ASSERT_EQ (view->getContents().size(), 2u);
    EXPECT_EQ (view->getContents()[0].title, "Manual de Nimbra");

    view->setLanguage ("en");
    view->getViewport().setViewPosition (0, 500);
    view->setLanguage ("fr");
    EXPECT_EQ (view->getLanguage(), "en");
    EXPECT_TRUE (button (*view, "EN").getToggleState());
    EXPECT_FALSE (button (*view, "ES").getToggleState());
    EXPECT_EQ (view->getViewport().getViewPositionY(), 0);
}

// onClick is called directly, as a click would; the ES button does not toggle itself when clicked,
// so its toggle state comes only from the view's language.
TEST (ManualView, LanguageButtonsSwitchThePage)
{
    auto view = makeView ({ { "en", "# English" }, { "es", "# Spanish" } });

    button (*view, "ES").onClick();
    EXPECT_EQ (view->getLanguage(), "es");
    EXPECT_FALSE (button (*view, "ES").getClickingTogglesState());

    button (*view, "EN").onClick();
    EXPECT_EQ (view->getLanguage(), "en");
    EXPECT_TRUE (button (*view, "EN").getToggleState());
}

// With no pages at all the view still shows English: it adds an empty "en" page, lists no contents
// and lays the empty page out to a content height of 72.
TEST (ManualView, MissingEnglishGivesAnEmptyEnglishPage)
{
    auto view = makeView ({});

    EXPECT_EQ (view->getLanguage(), "en");
    EXPECT_TRUE (button (*view, "EN").getToggleState());
    EXPECT_TRUE (view->getContents().empty());
    EXPECT_EQ (view->getPages().count ("en"), 1u);
    EXPECT_EQ (view->getPage().contentHeight, 72);
}

// Block indices count every block, so the unlisted H3 at block 1 and the paragraph at block 3 put
// the second H2 at index 4; the listed titles lose their bold and code markers.
TEST (ManualView, ContentsListH1AndH2HeadingsWithPlainTitles)
{
    auto view = makeView ({ { "en", "# The **Nimbra** manual\n\n### Not listed\n\n## Use `Freeze`\n\ntext\n\n## Two" } });
    const auto& contents = view->getContents();

    ASSERT_EQ (contents.size(), 3u);
    EXPECT_EQ (contents[0].title, "The Nimbra manual");
    EXPECT_TRUE (contents[0].topLevel);
    EXPECT_EQ (contents[0].blockIndex, 0u);
    EXPECT_EQ (contents[1].title, "Use Freeze");
    EXPECT_FALSE (contents[1].topLevel);
    EXPECT_EQ (contents[1].blockIndex, 2u);
    EXPECT_EQ (contents[2].blockIndex, 4u);
}

// Two H1s and three H2s give five rows, each 28 high and as wide as the sidebar; an H1 row is
// followed by an 8-pixel gap (62 to 90, next at 98; 154 to 182, next at 190), while H2 rows touch.
TEST (ManualView, SidebarRowsGetTheirClickRectanglesWhenPainted)
{
    auto view = makeView ({ { "en", "# Title\n\n## A\n\n## B\n\n# Second\n\n## C" } });

    const auto& rows = view->getContentsRows();
    ASSERT_EQ (rows.size(), 5u);

    for (const auto& row : rows)
        EXPECT_TRUE (row.isEmpty());

    // A snapshot paints the view without a window, and painting is what fills the row rectangles.
    view->createComponentSnapshot (view->getLocalBounds());

    const std::vector<juce::Rectangle<int>> expected { { 0, 62, 230, 28 }, { 0, 98, 230, 28 }, { 0, 126, 230, 28 },
                                                       { 0, 154, 230, 28 }, { 0, 190, 230, 28 } };
    EXPECT_EQ (rows, expected);

    // Resizing empties the rectangles again, so rows must be repainted before they can be clicked.
    view->setSize (1000, 700);
    for (const auto& row : rows)
        EXPECT_TRUE (row.isEmpty());
}

// With rows at 62 (title), 98 (First), 126 (Second) and 154 (Third), a click at y 130 hits Second,
// contents index 2, and scrolls so its heading sits 24 pixels below the viewport's top.
TEST (ManualView, ClickOnARowScrollsToItsHeading)
{
    auto view = makeView ({ { "en", longManual ("English") } });
    view->createComponentSnapshot (view->getLocalBounds());

    const auto& page = view->getPage();
    const auto& contents = view->getContents();
    ASSERT_EQ (contents.size(), 4u);

    const auto second = (int) page.blockTops[contents[2].blockIndex];
    view->mouseDown (mouseEvent (*view, *view, { 100.0f, 130.0f }));
    EXPECT_EQ (view->getViewport().getViewPositionY(), second - 24);

    // The gap below an H1 row and the space below the last row are no rows.
    for (float y : { 93.0f, 250.0f })
    {
        view->mouseDown (mouseEvent (*view, *view, { 100.0f, y }));
        EXPECT_EQ (view->getViewport().getViewPositionY(), second - 24) << y;
    }

    // y 70 lies in the title row, so the page scrolls back to block 0's top less 24.
    view->mouseDown (mouseEvent (*view, *view, { 100.0f, 70.0f }));
    EXPECT_EQ (view->getViewport().getViewPositionY(), (int) page.blockTops[0] - 24);
}

// Clicking the Second row at y 130 moves the accent colour from the title row to row 2, so the
// highlighted row changes with the scroll position.
TEST (ManualView, CurrentRowFollowsTheScrolledPage)
{
    auto view = makeView ({ { "en", longManual ("English") } });

    EXPECT_GT (accentPixelsInRow (*view, 0), 0);
    EXPECT_EQ (accentPixelsInRow (*view, 2), 0);

    view->mouseDown (mouseEvent (*view, *view, { 100.0f, 130.0f }));
    EXPECT_EQ (accentPixelsInRow (*view, 0), 0);
    EXPECT_GT (accentPixelsInRow (*view, 2), 0);
}

// Records the areas of a component asked to be repainted: painting needs no window.
struct RepaintRecorder final : juce::CachedComponentImage
{
    // whole is the area reported when the entire component is invalidated.
    explicit RepaintRecorder (juce::Rectangle<int> wholeArea) : whole (wholeArea) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (whole); }
    // Every requested area is kept; returning false tells the component to take the repaint no
    // further.
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    // True when any recorded request touches the area, even in part.
    bool repainted (juce::Rectangle<int> area) const
    {
        return std::any_of (areas.begin(), areas.end(), [area] (auto a) { return a.intersects (area); });
    }

    juce::Rectangle<int> whole;
    std::vector<juce::Rectangle<int>> areas;
};

// Three routes (Page Down, a synchronous scroll bar move to 900, and the wheel over the page
// inside the viewport) must each move the page and request a repaint touching the sidebar strip,
// so the highlighted row can follow.
TEST (ManualView, SidebarIsRepaintedAfterEveryScroll)
{
    struct Scroll
    {
        const char* name;
        std::function<void (ManualView&)> scroll;
    };

    const Scroll scrolls[] = {
        { "Page Down", [] (ManualView& view) { view.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)); } },
        { "scroll bar", [] (ManualView& view)
          { view.getViewport().getVerticalScrollBar().setCurrentRangeStart (900.0, juce::sendNotificationSync); } },
        { "wheel over the page", [] (ManualView& view)
          {
              auto& viewport = view.getViewport();
              // getPage returns a const reference; the cast only lets the page be passed as the
              // event's originator.
              auto& page = const_cast<zr::manual::Page&> (view.getPage());
              viewport.mouseWheelMove (mouseEvent (viewport, page, { 300.0f, 300.0f }), wheelDown());
          } },
    };

    for (const auto& s : scrolls)
    {
        auto view = makeView ({ { "en", longManual ("English") } });
        // Component::repaint ignores hidden components, so the view is shown for requests to reach
        // the recorder.
        view->setVisible (true);
        auto* recorder = new RepaintRecorder (view->getLocalBounds());
        view->setCachedComponentImage (recorder); // the view owns it
        // Installing a cached image can itself request a repaint; clearing keeps only the requests
        // made by the scroll.
        recorder->areas.clear();

        s.scroll (*view);
        EXPECT_GT (view->getViewport().getViewPositionY(), 0) << s.name;
        EXPECT_TRUE (recorder->repainted ({ 0, 0, ManualView::sidebarWidth, view->getHeight() })) << s.name;
    }
}

// Expected outcome of one key press: whether keyPressed reports it handled, the scroll in page
// steps, and whether onClose fires.
struct KeyCase
{
    const char* name;
    int keyCode;
    juce::ModifierKeys mods;
    bool handled;
    int scroll; // in page steps (the viewport height less 60)
    bool closes;
};

// Any modifier on Escape, Space or Page Down leaves the key unhandled, as does a plain letter;
// Space and Page Down move one step down and Page Up one step up.
TEST (ManualView, KeysScrollByPageOrClose)
{
    const KeyCase cases[] = {
        { "Escape", juce::KeyPress::escapeKey, {}, true, 0, true },
        { "Shift Escape", juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false, 0, false },
        { "Space", juce::KeyPress::spaceKey, {}, true, 1, false },
        { "Ctrl Space", juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, false, 0, false },
        { "Page Down", juce::KeyPress::pageDownKey, {}, true, 1, false },
        { "Alt Page Down", juce::KeyPress::pageDownKey, juce::ModifierKeys::altModifier, false, 0, false },
        { "Page Up", juce::KeyPress::pageUpKey, {}, true, -1, false },
        { "Letter", 'a', {}, false, 0, false },
    };

    for (const auto& c : cases)
    {
        auto view = makeView ({ { "en", longManual ("English") + longManual ("More") } });
        int closes = 0;
        view->onClose = [&closes] { ++closes; };

        // Starting at 1000 on the doubled manual leaves room both ways: at the default 780 height
        // a step is 720, so Page Down expects 1720 and Page Up 280.
        const auto start = 1000;
        view->getViewport().setViewPosition (0, start);

        EXPECT_EQ (view->keyPressed (juce::KeyPress (c.keyCode, c.mods, 0)), c.handled) << c.name;
        EXPECT_EQ (view->getViewport().getViewPositionY(), start + c.scroll * (780 - 60)) << c.name;
        EXPECT_EQ (closes, c.closes ? 1 : 0) << c.name;
    }
}

// Page Up at the top is still reported as handled; 50 Page Downs outrun the page, and the position
// stops at the page height less the visible height.
TEST (ManualView, ScrollingKeysStopAtTheEndsOfThePage)
{
    auto view = makeView ({ { "en", longManual ("English") } });
    auto& viewport = view->getViewport();
    const auto end = view->getPage().getHeight() - viewport.getViewHeight();

    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    for (int i = 0; i < 50; ++i)
        view->keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey));

    EXPECT_EQ (viewport.getViewPositionY(), end);
}

// Without an onClose handler Escape is still consumed and the close button does nothing; once a
// handler is set, one click calls it exactly once.
TEST (ManualView, EscapeAndCloseButtonWithoutHandlerDoNothing)
{
    auto view = makeView ({ { "en", "# Manual" } });
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    button (*view, closeText).onClick();

    int closes = 0;
    view->onClose = [&closes] { ++closes; };
    button (*view, closeText).onClick();
    EXPECT_EQ (closes, 1);
}

// x 100 lies over the sidebar, outside the viewport, yet the view passes the wheel on and the page
// scrolls.
TEST (ManualView, WheelOverTheSidebarScrollsThePage)
{
    auto view = makeView ({ { "en", longManual ("English") } });

    view->mouseWheelMove (mouseEvent (*view, *view, { 100.0f, 400.0f }), wheelDown());
    EXPECT_GT (view->getViewport().getViewPositionY(), 0);
}

// At three sizes the 21-row list can be taller than the view; each row is wheeled into full sight,
// at most 40 notches, then its centre is clicked; the expected position is the heading's top less
// 24, clamped to 0..lastPosition because headings near the end cannot scroll that high.
TEST (ManualView, EveryChapterCanBeReachedFromTheSidebarAtEverySize)
{
    for (const auto& [width, height] : { std::pair (620, 390), std::pair (1054, 663), std::pair (1860, 1170) })
    {
        auto view = makeView ({ { "en", manualOfTwentyChapters() } }, width, height);
        const auto& contents = view->getContents();
        ASSERT_EQ (contents.size(), 21u);
        auto& viewport = view->getViewport();
        const auto lastPosition = view->getPage().getHeight() - viewport.getViewHeight();

        for (size_t i = 0; i < contents.size(); ++i)
        {
            // The wheel over the sidebar brings the row into sight, a notch at a time.
            for (int notch = 0; notch < 40 && ! rowShown (*view, i); ++notch)
                view->mouseWheelMove (mouseEvent (*view, *view, { 100.0f, (float) height / 2.0f }), wheelDown());
            ASSERT_TRUE (rowShown (*view, i)) << "row " << i << " at " << width << " x " << height;

            view->mouseDown (mouseEvent (*view, *view, view->getContentsRows()[i].getCentre().toFloat()));
            const auto top = (int) view->getPage().blockTops[contents[i].blockIndex];
            EXPECT_EQ (viewport.getViewPositionY(), juce::jlimit (0, lastPosition, top - 24))
                << "row " << i << " at " << width << " x " << height;
        }
    }
}

TEST (ManualView, TheSidebarFollowsTheReadingPosition)
{
    // At 620 x 390 the list is taller than the view; 200 Page Downs reach the end, and the sidebar
    // must have moved its own list so the last row, now current, is visible and accented; 200 Page
    // Ups bring back the first.
    auto view = makeView ({ { "en", manualOfTwentyChapters() } }, 620, 390);
    const auto last = view->getContents().size() - 1;
    ASSERT_FALSE (rowShown (*view, last)) << "the list is taller than the smallest view";

    for (int page = 0; page < 200; ++page)
        view->keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_TRUE (rowShown (*view, last)) << "the last chapter, being read, is in sight";
    EXPECT_GT (accentPixelsInRow (*view, last), 0);

    for (int page = 0; page < 200; ++page)
        view->keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_TRUE (rowShown (*view, 0));
    EXPECT_GT (accentPixelsInRow (*view, 0), 0);
}

// Wheel events whose originator is the page or the viewport reach the view here without the
// viewport having moved, so the position staying at 0 shows the view ignores them.
TEST (ManualView, WheelPassedUpFromThePageIsNotHandedBack)
{
    auto view = makeView ({ { "en", longManual ("English") } });
    auto& page = const_cast<zr::manual::Page&> (view->getPage());

    // The viewport passes up only what it cannot use; the view must not offer it back.
    view->mouseWheelMove (mouseEvent (*view, page, { 600.0f, 400.0f }), wheelDown());
    EXPECT_EQ (view->getViewport().getViewPositionY(), 0);

    view->mouseWheelMove (mouseEvent (*view, view->getViewport(), { 600.0f, 400.0f }), wheelDown());
    EXPECT_EQ (view->getViewport().getViewPositionY(), 0);
}

// A page that fits in the view has nothing to scroll, so a wheel over the sidebar leaves the
// position at 0.
TEST (ManualView, WheelOverAShortPageEndsWithTheView)
{
    auto view = makeView ({ { "en", "# Short" } });
    view->mouseWheelMove (mouseEvent (*view, *view, { 100.0f, 400.0f }), wheelDown());
    EXPECT_EQ (view->getViewport().getViewPositionY(), 0);
}

// Focus is needed for Escape and the scrolling keys tested above to reach keyPressed.
TEST (ManualView, WantsKeyboardFocus)
{
    auto view = makeView ({ { "en", "# Manual" } });
    EXPECT_TRUE (view->getWantsKeyboardFocus());
}
} // namespace
