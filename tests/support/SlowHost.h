#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A host that takes its time over every value it hears of, as some do on their message thread. */
struct SlowHost final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++heard;
        juce::Thread::sleep (15);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int> heard { 0 };
};
