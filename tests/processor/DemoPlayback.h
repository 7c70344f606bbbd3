#pragma once

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

/** NIMBRA_DEMO_INPUT as given, for the processors built while this exists. */
class ScopedDemoSetting
{
public:
    explicit ScopedDemoSetting (const juce::String& setting) { setenv ("NIMBRA_DEMO_INPUT", setting.toRawUTF8(), 1); }
    ~ScopedDemoSetting() { unsetenv ("NIMBRA_DEMO_INPUT"); }

    ScopedDemoSetting (const ScopedDemoSetting&) = delete;
    ScopedDemoSetting& operator= (const ScopedDemoSetting&) = delete;
};

/** What playTwoDryBlocks feeds in as the live input, on both channels. */
constexpr float liveInputLevel = 0.9f;

/** Prepares a processor built without preparing, runs two dry blocks with the live input at
    liveInputLevel and returns what came out of the left channel (the right must match it). */
inline std::vector<float> playTwoDryBlocks (ProcessorHarness& host)
{
    host.set ("mix", 0.0f);
    host.processor->prepareToPlay (ProcessorHarness::rate, 256);

    std::vector<float> heard;
    for (int block = 0; block < 2; ++block)
    {
        host.process (256, [] (int, int) { return liveInputLevel; });
        for (int i = 0; i < 256; ++i)
        {
            EXPECT_EQ (host.buffer.getSample (0, i), host.buffer.getSample (1, i));
            heard.push_back (host.buffer.getSample (0, i));
        }
    }
    return heard;
}
