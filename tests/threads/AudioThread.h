#pragma once

#include "NimbraProcessor.h"

#include <atomic>
#include <thread>

/** Calls processBlock over and over on a thread of its own until it goes out of scope. */
class AudioThread
{
public:
    explicit AudioThread (NimbraProcessor& processorToRun) : processor (processorToRun) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (7);
        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, noise.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
        }
    }

    static constexpr int blockSize = 256;
    NimbraProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread { [this] { run(); } }; // last: starts once the rest is in place
};
