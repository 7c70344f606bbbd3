#pragma once

#include "Page.h"

#include <map>

namespace zr::manual
{
/** The manual laid over the editor: a contents sidebar, the page in a viewport, and the
    "EN", "ES" and close buttons at the top right. */
class ManualView final : public juce::Component
{
public:
    /** One row of the contents sidebar: an H1 or H2 heading of the page. */
    struct ContentsEntry
    {
        juce::String title;
        size_t blockIndex = 0;
        bool topLevel = false;
    };

    static constexpr int sidebarWidth = 230;

    /** pages maps "en" and "es" to markdown text; imageFor is handed on to the page. */
    ManualView (std::map<juce::String, juce::String> pages, ImageProvider imageFor, Theme theme);
    ~ManualView() override;

    /** Shows the page of a language code, or English when there is no page for it. */
    void setLanguage (const juce::String& code);

    /** The language shown first for a user language: Spanish when the user speaks it and the
        Spanish page exists, English otherwise. */
    static juce::String initialLanguage (const juce::String& userLanguage,
                                         const std::map<juce::String, juce::String>& pages);

    /** Run by the close button and by Escape; the owner must not delete the view inside it. */
    std::function<void()> onClose;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    const juce::String& getLanguage() const noexcept { return language; }
    const std::map<juce::String, juce::String>& getPages() const noexcept { return pages; }
    const std::vector<ContentsEntry>& getContents() const noexcept { return contents; }
    const std::vector<juce::Rectangle<int>>& getContentsRows() const noexcept { return contentsRows; }
    const Page& getPage() const noexcept { return page; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    /** Tells the view whenever the page scrolls, whatever moved it: wheel, scroll bar or keys. */
    struct PageViewport final : juce::Viewport
    {
        std::function<void()> onScroll;

        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onScroll)
                onScroll();
        }
    };

    int sidebarRight() const noexcept { return juce::jmin (getWidth(), sidebarWidth); }
    int topOf (const ContentsEntry&) const;
    size_t currentEntry() const;
    void scrollTo (int y);
    void rebuildContents();

    // The sidebar's list scrolls by itself when it is taller than the view.
    int rowTop (size_t entry) const;
    int listHeight() const;
    bool sidebarScrolls() const { return listHeight() > getHeight(); }
    void scrollSidebarTo (int offset);
    void revealInSidebar (size_t entry);
    void pageScrolled();

    Theme theme;
    std::map<juce::String, juce::String> pages;
    juce::String language { "en" };
    PageViewport viewport;
    Page page;
    juce::TextButton enButton { "EN" }, esButton { "ES" }, closeButton { juce::String::fromUTF8 ("\xc3\x97") };
    std::vector<ContentsEntry> contents;
    std::vector<juce::Rectangle<int>> contentsRows;
    int sidebarOffset = 0;      // how far the sidebar's list is scrolled up, in pixels
    size_t followedEntry = 0;   // the current row when the page last scrolled

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManualView)
};
} // namespace zr::manual
