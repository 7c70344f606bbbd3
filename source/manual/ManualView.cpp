#include "ManualView.h"

namespace zr::manual
{
namespace
{
constexpr int firstRowY = 64;
constexpr int topLevelRowStep = 36;
constexpr int rowStep = 28;
constexpr int currentRowSlack = 40;
constexpr int headingScrollMargin = 24;
constexpr int pageScrollOverlap = 60;
constexpr int rowHeight = 26;
constexpr int rowClickHeight = 28;
constexpr int listBottomMargin = 16;
constexpr int wheelPixelsPerUnit = 14 * 16; // the viewport's wheel step, so both lists move alike

bool isPlain (const juce::ModifierKeys& mods) noexcept
{
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}

bool speaksSpanish (const juce::String& userLanguage)
{
    // Windows and macOS name the language by its ISO code ("es", "es-AR", "es_MX"); glibc names it
    // in English ("Spanish", "European Spanish", but also "Estonian"), and a name may come in the
    // language itself.
    const auto language = userLanguage.trim();
    const auto code = language.upToFirstOccurrenceOf ("_", false, false).upToFirstOccurrenceOf ("-", false, false);

    return code.equalsIgnoreCase ("es")
        || language.containsWholeWordIgnoreCase ("Spanish")
        || language.containsWholeWordIgnoreCase (juce::String::fromUTF8 ("Espa\xc3\xb1ol"));
}

juce::String joinedText (const Block& block)
{
    juce::String text;

    for (const auto& run : block.runs)
        text << run.text;

    return text;
}
} // namespace

ManualView::ManualView (std::map<juce::String, juce::String> pagesToShow, ImageProvider imageFor, Theme themeToUse)
    : theme (themeToUse), pages (std::move (pagesToShow)), page (theme, std::move (imageFor))
{
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setViewedComponent (&page, false);
    // The current chapter of the sidebar follows the page however it scrolls.
    viewport.onScroll = [this] { pageScrolled(); };

    addAndMakeVisible (viewport);

    for (auto* button : { &enButton, &esButton, &closeButton })
    {
        addAndMakeVisible (button);
        button->setColour (juce::TextButton::buttonColourId, theme.panel);
        button->setColour (juce::TextButton::buttonOnColourId, theme.accent);
        button->setColour (juce::TextButton::textColourOffId, theme.text);
        button->setColour (juce::TextButton::textColourOnId, theme.background);
    }

    enButton.onClick = [this] { setLanguage ("en"); };
    esButton.onClick = [this] { setLanguage ("es"); };
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    setWantsKeyboardFocus (true);
    setLanguage (initialLanguage (juce::SystemStats::getUserLanguage(), pages));
}

ManualView::~ManualView()
{
    // The page goes before the viewport that shows it; its leaving must not reach a view half gone.
    viewport.onScroll = nullptr;
}

juce::String ManualView::initialLanguage (const juce::String& userLanguage,
                                          const std::map<juce::String, juce::String>& pages)
{
    return speaksSpanish (userLanguage) && pages.count ("es") > 0 ? "es" : "en";
}

void ManualView::setLanguage (const juce::String& code)
{
    language = pages.count (code) > 0 ? code : juce::String ("en");

    enButton.setToggleState (language == "en", juce::dontSendNotification);
    esButton.setToggleState (language == "es", juce::dontSendNotification);

    page.blocks = parseMarkdown (pages[language]); // adds an empty English page when none exists
    rebuildContents();
    sidebarOffset = 0;
    followedEntry = 0;

    resized();
    scrollTo (0);
    repaint();
}

void ManualView::rebuildContents()
{
    contents.clear();

    for (size_t i = 0; i < page.blocks.size(); ++i)
    {
        const auto& block = page.blocks[i];

        if (block.kind == BlockKind::h1 || block.kind == BlockKind::h2)
            contents.push_back ({ joinedText (block), i, block.kind == BlockKind::h1 });
    }
}

void ManualView::resized()
{
    const auto width = getWidth();
    const auto sidebar = sidebarRight();

    closeButton.setBounds (width - 46, 12, 34, 30);
    esButton.setBounds (closeButton.getX() - 52, 12, 46, 30);
    enButton.setBounds (esButton.getX() - 50, 12, 46, 30);
    viewport.setBounds (sidebar, 0, width - sidebar, juce::jmax (getHeight(), 0));

    page.layout (viewport.getMaximumVisibleWidth());
    contentsRows.assign (contents.size(), {});
    scrollSidebarTo (sidebarOffset);
}

int ManualView::topOf (const ContentsEntry& entry) const
{
    // A heading not laid out yet counts as lying at the top of the page.
    return entry.blockIndex < page.blockTops.size() ? (int) page.blockTops[entry.blockIndex] : 0;
}

size_t ManualView::currentEntry() const
{
    const auto limit = viewport.getViewPositionY() + currentRowSlack;
    size_t current = 0;

    for (size_t i = 0; i < contents.size(); ++i)
        if (topOf (contents[i]) <= limit)
            current = i;

    return current;
}

void ManualView::scrollTo (int y)
{
    viewport.setViewPosition (0, y);
}

int ManualView::rowTop (size_t entry) const
{
    auto y = firstRowY;

    for (size_t i = 0; i < entry && i < contents.size(); ++i)
        y += contents[i].topLevel ? topLevelRowStep : rowStep;

    return y;
}

int ManualView::listHeight() const
{
    return contents.empty() ? 0 : rowTop (contents.size() - 1) + rowHeight + listBottomMargin;
}

void ManualView::scrollSidebarTo (int offset)
{
    const auto limited = juce::jlimit (0, juce::jmax (0, listHeight() - getHeight()), offset);

    if (limited != sidebarOffset)
    {
        sidebarOffset = limited;
        repaint (0, 0, sidebarRight(), getHeight());
    }
}

void ManualView::revealInSidebar (size_t entry)
{
    const auto top = rowTop (entry) - sidebarOffset;

    if (top < firstRowY)
        scrollSidebarTo (rowTop (entry) - firstRowY);
    else if (top + rowHeight + listBottomMargin > getHeight())
        scrollSidebarTo (rowTop (entry) + rowHeight + listBottomMargin - getHeight());
}

void ManualView::pageScrolled()
{
    // The sidebar keeps the chapter being read in sight, but only when the chapter changes, so that
    // a list the reader has wheeled elsewhere stays where it is while the page moves within one.
    if (const auto current = currentEntry(); current != followedEntry)
    {
        followedEntry = current;
        revealInSidebar (current);
    }

    // The current row follows the page however it scrolled.
    repaint (0, 0, sidebarRight(), getHeight());
}

void ManualView::paint (juce::Graphics& g)
{
    g.fillAll (theme.background.withAlpha ((juce::uint8) 251));
    g.setColour (theme.panel);
    g.fillRect (0, 0, sidebarRight(), getHeight());

    if (contents.empty())
        return;

    const auto current = currentEntry();
    contentsRows.resize (contents.size());
    auto y = firstRowY - sidebarOffset;

    for (size_t i = 0; i < contents.size(); ++i)
    {
        const auto& entry = contents[i];
        const auto isCurrent = i == current;

        g.setColour (isCurrent ? theme.accent : (entry.topLevel ? theme.text : theme.dim));
        g.setFont (juce::Font (entry.topLevel ? 16.0f : 14.0f,
                               entry.topLevel || isCurrent ? juce::Font::bold : juce::Font::plain));
        g.drawFittedText (entry.title, 18, y, 200, rowHeight, juce::Justification::centredLeft, 1);

        contentsRows[i] = { 0, y - 2, sidebarWidth, rowClickHeight };
        y += entry.topLevel ? topLevelRowStep : rowStep;
    }
}

void ManualView::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    for (size_t i = 0; i < contentsRows.size() && i < contents.size(); ++i)
    {
        if (contentsRows[i].contains (position))
        {
            scrollTo (juce::jmax (0, topOf (contents[i]) - headingScrollMargin));
            repaint();
            return;
        }
    }
}

void ManualView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over a sidebar whose list does not fit, the wheel moves the list.
    if (e.x < sidebarRight() && sidebarScrolls())
    {
        scrollSidebarTo (sidebarOffset - juce::roundToInt (wheel.deltaY * (float) wheelPixelsPerUnit));
        return;
    }

    // A wheel event that started over the page has been offered to the viewport already and came
    // back unused; only events from elsewhere (the sidebar, the buttons) are handed to it.
    const auto* origin = e.originalComponent;
    const auto cameThroughViewport = origin == &viewport || viewport.isParentOf (origin);

    if (! cameThroughViewport)
        viewport.useMouseWheelMoveIfNeeded (e.getEventRelativeTo (&viewport), wheel);

    repaint();
}

bool ManualView::keyPressed (const juce::KeyPress& key)
{
    if (! isPlain (key.getModifiers()))
        return false;

    const auto viewY = viewport.getViewPositionY();
    const auto pageStep = viewport.getHeight() - pageScrollOverlap;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onClose)
            onClose();

        return true;
    }

    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::pageDownKey))
    {
        scrollTo (viewY + pageStep);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::pageUpKey))
    {
        scrollTo (viewY - pageStep);
        return true;
    }

    return false;
}
} // namespace zr::manual
