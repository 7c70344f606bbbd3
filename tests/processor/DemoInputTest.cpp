#include "DemoInput.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
/** A source with any length and channel count; its sample i of channel c is c + i / 1000. */
class FakeReader final : public juce::AudioFormatReader
{
public:
    FakeReader (juce::int64 length, unsigned int channels, bool readable)
        : AudioFormatReader (nullptr, "Fake"), canRead (readable)
    {
        sampleRate = 22050.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = length;
        numChannels = channels;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (! canRead)
            return false;
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    reinterpret_cast<float*> (destChannels[c])[startOffsetInDestBuffer + i] =
                        (float) c + (float) (startSampleInFile + i) / 1000.0f;
        return true;
    }

private:
    bool canRead;
};

TEST (DemoInput, ReadsTwoChannelsOrNothing)
{
    const struct
    {
        const char* name;
        juce::int64 length;
        unsigned int channels;
        bool readable;
        int samples;
        float secondChannelOffset; // channel 1 minus channel 0
        int longest = longestDemoInput;
    } cases[] = {
        { "mono fills both", 10, 1, true, 10, 0.0f },
        { "stereo", 10, 2, true, 10, 1.0f },
        { "more channels give their first two", 10, 6, true, 10, 1.0f },
        { "no samples", 0, 2, true, 0, 0.0f },
        { "no channels", 10, 0, true, 0, 0.0f },
        { "unreadable", 10, 2, false, 0, 0.0f },
        { "longer than an int counts", (juce::int64) std::numeric_limits<int>::max() + 1, 2, true, 0, 0.0f },
        { "longer than the longest demo gives its start", 10, 2, true, 4, 1.0f, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeReader reader (c.length, c.channels, c.readable);
        const auto demo = readDemoInput (reader, c.longest);
        ASSERT_EQ (demo.getNumSamples(), c.samples);
        if (c.samples == 0)
            continue;
        ASSERT_EQ (demo.getNumChannels(), 2);
        for (int i = 0; i < c.samples; ++i)
        {
            EXPECT_FLOAT_EQ (demo.getSample (0, i), (float) i / 1000.0f);
            EXPECT_FLOAT_EQ (demo.getSample (1, i), (float) i / 1000.0f + c.secondChannelOffset);
        }
    }
}

/** A scratch folder made the current one, with NIMBRA_DEMO_INPUT set for the processors built in it. */
class DemoFolder : public testing::Test
{
protected:
    DemoFolder()
    {
        folder.createDirectory();
        folder.setAsCurrentWorkingDirectory();
    }

    ~DemoFolder() override
    {
        unsetenv ("NIMBRA_DEMO_INPUT");
        previous.setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
    }

    static float demoSample (int i) { return (float) (i + 1) / 128.0f; }

    /** A mono 32-bit float file of `length` samples, so the values come back exactly. */
    void writeDemo (const juce::String& name, int length)
    {
        juce::AudioBuffer<float> audio (1, length);
        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, demoSample (i));

        auto stream = folder.getChildFile (name).createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release(); // the writer owns it now
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, length));
    }

    /** Runs two dry blocks with a live input of 0.9 and returns what came out of the left channel. */
    std::vector<float> playTwoBlocks (const juce::String& setting)
    {
        setenv ("NIMBRA_DEMO_INPUT", setting.toRawUTF8(), 1);
        ProcessorHarness host (false);
        host.set ("mix", 0.0f);
        host.processor->prepareToPlay (ProcessorHarness::rate, 256);

        std::vector<float> heard;
        for (int block = 0; block < 2; ++block)
        {
            host.process (256, [] (int, int) { return 0.9f; });
            for (int i = 0; i < 256; ++i)
            {
                EXPECT_EQ (host.buffer.getSample (0, i), host.buffer.getSample (1, i));
                heard.push_back (host.buffer.getSample (0, i));
            }
        }
        return heard;
    }

    juce::File previous = juce::File::getCurrentWorkingDirectory();
    // Unique per fixture: tests run in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimbra-demo-" + juce::Uuid().toString());
};

TEST_F (DemoFolder, ARelativePathLoopsTheFileInPlaceOfTheInput)
{
    constexpr int length = 100;
    writeDemo ("voice.wav", length);

    for (const auto& setting : { juce::String ("voice.wav"), folder.getChildFile ("voice.wav").getFullPathName() })
    {
        SCOPED_TRACE (setting);
        const auto heard = playTwoBlocks (setting);
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ (heard[i], demoSample ((int) i % length)) << i;
    }
}

TEST_F (DemoFolder, AHeaderClaimingMoreThanTheFileHoldsLeavesTheLiveInput)
{
    // 108 bytes: a 16-bit mono WAV header whose data chunk claims far more than the 64 bytes after it.
    const auto writeLyingWav = [this] (const char* name, juce::uint32 claimedBytes)
    {
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        wav.writeInt ((int) (36 + claimedBytes));
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        wav.writeShort (1);      // PCM
        wav.writeShort (1);      // mono
        wav.writeInt (44100);
        wav.writeInt (88200);    // bytes per second
        wav.writeShort (2);      // bytes per frame
        wav.writeShort (16);
        wav.write ("data", 4);
        wav.writeInt ((int) claimedBytes);
        wav.writeRepeatedByte (0x10, 64);
        ASSERT_EQ (wav.getDataSize(), 108u);
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (wav.getData(), wav.getDataSize()));
    };
    writeLyingWav ("one gigabyte.wav", 1u << 30);
    writeLyingWav ("four gigabytes.wav", 0xffffffffu);

    for (const char* setting : { "one gigabyte.wav", "four gigabytes.wav" })
    {
        SCOPED_TRACE (setting);
        testing::internal::CaptureStderr();
        for (const float sample : playTwoBlocks (setting))
            ASSERT_EQ (sample, 0.9f);
        const auto said = testing::internal::GetCapturedStderr();
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE (said.find ("claims more audio than the file holds"), std::string::npos) << said;
    }
}

TEST_F (DemoFolder, WithoutAPlayableFileTheLiveInputStays)
{
    writeDemo ("empty.wav", 0);
    folder.getChildFile ("notes.wav").replaceWithText ("not audio at all");

    for (const char* setting : { "", "missing.wav", "empty.wav", "notes.wav", "." })
    {
        SCOPED_TRACE (setting);
        for (const float sample : playTwoBlocks (setting))
            ASSERT_EQ (sample, 0.9f);
    }
}
} // namespace
