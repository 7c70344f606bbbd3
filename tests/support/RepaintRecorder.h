#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Catches every area that a top-level component asks its window to repaint, in the component's own
    coordinates, with a window or without one. It sits in the component's cached-image slot, which
    JUCE tells of each repaint that reaches the component; painting goes on as before. The component
    owns it: it goes with the component, or with another cached image set in its place. */
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& installOn (juce::Component& topLevel)
    {
        auto* recorder = new RepaintRecorder (topLevel);
        topLevel.setCachedComponentImage (recorder);
        return *recorder;
    }

    /** Every area asked for since the last clear, merged. */
    const juce::RectangleList<int>& getAreas() const noexcept { return areas; }
    /** How many repaints were asked for since the last clear. */
    int getRequests() const noexcept { return requests; }

    void clear()
    {
        areas.clear();
        requests = 0;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        ++requests;
        return true; // the window repaints as it would without the recorder
    }

    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& topLevel) : component (topLevel) {}

    juce::Component& component;
    juce::RectangleList<int> areas;
    int requests = 0;
};
