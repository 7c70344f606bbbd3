#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** When each of a processor's first parameters last changed, on one clock.

    A program change that has to wait for the message thread takes the clock's time when it is asked
    for; once it loads, it leaves alone every parameter changed after that time, whoever changed it
    (the editor, a host thread, automation on the audio thread). Reading and advancing the clock takes
    no lock and allocates nothing, so any thread may do either.
*/
class ParameterChangeStamps final : private juce::AudioProcessorParameter::Listener
{
public:
    /** Listens to the processor's parameters 0 to count - 1 until destroyed. */
    ParameterChangeStamps (juce::AudioProcessor& processorToWatch, int count);
    ~ParameterChangeStamps() override;

    /** A time later than every change so far. */
    std::uint64_t now() noexcept;

    /** Whether the parameter changed after the given time. */
    bool changedSince (int index, std::uint64_t time) const noexcept;

    /** While one exists, the changes this thread makes are the processor's own (a preset loading, a
        state restoring) and leave the stamps as they were. */
    class OwnChanges
    {
    public:
        OwnChanges() noexcept;
        ~OwnChanges();

        OwnChanges (const OwnChanges&) = delete;
        OwnChanges& operator= (const OwnChanges&) = delete;

    private:
        const bool wasOwn;
    };

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    const int watched;
    std::atomic<std::uint64_t> clock { 0 };
    const std::unique_ptr<std::atomic<std::uint64_t>[]> lastChange;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeStamps)
};
