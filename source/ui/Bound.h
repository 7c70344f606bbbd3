// The base of every knob and box: one parameter, its attachment, its hover text and its repaints.
#pragma once

#include "PollClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class NimbraProcessor;

namespace zr::nb::ui
{
/** The process-wide hover sink, for controls outside any editor that shows hover texts itself.
    Empty until an editor sets it; message thread only. */
std::function<void (const juce::String&)>& hoverCallback();

/** A component tied to one parameter of the processor by its ID.

    It reaches the parameter only through its attachment, repaints whenever the parameter moves
    (attachment callback, or else the 83 ms poll of the shared PollClock), once for each change,
    and reports "label: help" while the mouse is over it.
    An ID the processor does not know leaves the control inert: no parameter, no attachment.
*/
class Bound : public juce::Component
{
public:
    Bound (NimbraProcessor& processor, const juce::String& paramID, juce::String label, juce::String help);
    ~Bound() override;

    void setAccent (juce::Colour newAccent) { accent = newAccent; }
    juce::Colour getAccent() const noexcept { return accent; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getHelp() const noexcept { return help; }
    juce::RangedAudioParameter* getParameter() const noexcept { return param; }

    /** Sent to the nearest HoverTextSink ancestor, or else to hoverCallback(). */
    void mouseEnter (const juce::MouseEvent&) override;
    /** Sends an empty text the same way. */
    void mouseExit (const juce::MouseEvent&) override;

protected:
    /** The parameter's own value for normalised n: clamped to [0, 1] (NaN gives 0), converted by
        the parameter's range and snapped to a legal value. Only with a parameter. */
    float plainValueFor (float normalised) const;

    // A drag is one gesture; a click, double-click, wheel step or menu choice one complete change.
    void beginGesture() { attachment->beginGesture(); }
    void setAsPartOfGesture (float normalised) { attachment->setValueAsPartOfGesture (plainValueFor (normalised)); }
    void endGesture() { attachment->endGesture(); }
    void setAsCompleteGesture (float normalised) { attachment->setValueAsCompleteGesture (plainValueFor (normalised)); }

    juce::Colour accent;
    juce::String label;
    juce::String help;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    friend class PollClock;

    /** Repaints when the parameter has moved since it was last shown. */
    void poll();
    void showValue();
    void sendHoverText (const juce::String& text);

    float lastValue = -1.0f; // normalised value last painted for
    juce::SharedResourcePointer<PollClock> pollClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bound)
};
} // namespace zr::nb::ui
