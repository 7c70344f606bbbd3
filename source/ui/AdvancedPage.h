// The Advanced page: all 48 parameters in eight titled panels, four across and two down.
#pragma once

#include "EditorPage.h"

namespace zr::nb::ui
{
class AdvancedPage final : public Page
{
public:
    explicit AdvancedPage (NimbraProcessor& processor);
    ~AdvancedPage() override;

    struct Panel
    {
        juce::String title;
        std::vector<juce::Component*> controls; // in list order, not owning
        juce::Rectangle<int> area;              // set by resized()
    };

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::vector<Panel>& getPanels() const noexcept { return panels; }

private:
    void addPanel (const juce::String& title, std::initializer_list<const char*> paramIDs);
    static void layOutPanel (const Panel& panel);

    std::vector<Panel> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedPage)
};
} // namespace zr::nb::ui
