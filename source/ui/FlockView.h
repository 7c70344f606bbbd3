#pragma once

#include "Flock.h"
#include "FlockBirds.h"
#include "ShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class NimbraProcessor;

namespace zr::nb::ui
{
/** The grain cloud as a flock of birds flying over a horizon drawn from the recorded audio.

    Every 25 ms while it shows, the view reads the engine's grain snapshot, moves the birds and
    repaints; hidden (its page not shown, the manual over it, no window) it stands still. The
    engine's values are read without a lock while the audio thread writes them; a frame may mix
    two blocks, which only shows for one frame. The scale, the pitch lines and the gradient are
    kept in a picture at device resolution, redrawn only when the Buffer length, the pixel scale
    or the size changes.
*/
class FlockView final : public juce::Component, public juce::Timer
{
public:
    explicit FlockView (NimbraProcessor& processor);
    ~FlockView() override;

    void paint (juce::Graphics& g) override;

    /** One animation step: follows the engine's grains and asks for a repaint. */
    void timerCallback() override;

    /** The birds shown; tests and benchmarks place birds here directly. */
    Flock& getFlock() noexcept { return flock; }

private:
    void animate (bool shouldAnimate);
    bool isFrozen() const noexcept;
    void refreshBackground (juce::Graphics& g, float bufferSeconds);
    void renderBackground (juce::Graphics& g, float bufferSeconds) const;
    void paintLightBand (juce::Graphics& g, const FlockGeometry& geometry, float bufferSeconds) const;
    void paintHorizon (juce::Graphics& g, const FlockGeometry& geometry, juce::Colour colour);
    void paintRecordLine (juce::Graphics& g, const FlockGeometry& geometry, bool frozen) const;
    void paintCounter (juce::Graphics& g, const FlockGeometry& geometry) const;

    static float readRaw (const std::atomic<float>* value) noexcept { return value != nullptr ? value->load() : 0.0f; }

    juce::Image background;
    float backgroundBuffer = -1.0f;
    float backgroundScale = 0.0f;
    int backgroundWidth = 0, backgroundHeight = 0;

    NimbraProcessor& processorRef;
    Flock flock;

    // The raw values of the parameters the painting reads; null when a parameter is missing.
    const std::atomic<float>* bufferValue = nullptr;
    const std::atomic<float>* freezeValue = nullptr;
    const std::atomic<float>* positionValue = nullptr;
    const std::atomic<float>* sprayValue = nullptr;

    // Rebuilt every frame; kept to reuse their storage.
    juce::Path horizon;
    FlockBirdPainter birdPainter;

    ShowingWatcher showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlockView)
};

} // namespace zr::nb::ui
