// The Simple page: the flock view, six big knobs and Freeze to shape the cloud, six small knobs below.
#pragma once

#include "EditorPage.h"
#include "FlockView.h"

namespace zr::nb::ui
{
class ParamBox;

class SimplePage final : public Page
{
public:
    explicit SimplePage (NimbraProcessor& processor);
    ~SimplePage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    FlockView& getFlockView() noexcept { return flock; }
    const FlockView& getFlockView() const noexcept { return flock; }
    const std::vector<juce::Component*>& getBigControls() const noexcept { return bigControls; }
    const std::vector<juce::Component*>& getSmallControls() const noexcept { return smallControls; }
    ParamBox* getFreezeBox() const noexcept { return freezeBox; }
    juce::Rectangle<int> getCloudPanel() const noexcept { return cloudPanel; }
    juce::Rectangle<int> getSmallPanel() const noexcept { return smallPanel; }

private:
    FlockView flock;
    std::vector<juce::Component*> bigControls;   // the cloud panel's knobs, not owning
    std::vector<juce::Component*> smallControls; // the lower panel's knobs, not owning
    ParamBox* freezeBox = nullptr;
    juce::Rectangle<int> cloudPanel;
    juce::Rectangle<int> smallPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePage)
};
} // namespace zr::nb::ui
