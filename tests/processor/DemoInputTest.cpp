/*
 * Checks how the processor takes a demo file in place of its live input: readDemoInput turns any
 * AudioFormatReader into a two-channel buffer or a refusal, loadDemoInput opens a named file, and
 * a processor built while NIMBRA_DEMO_INPUT is set plays that file looped into its dry path.
 * FakeReader supplies sources of any claimed length and channel count, with values that identify
 * channel and position, and records how far it was read. The DemoFolder fixture writes real and
 * hostile files into a fresh working directory and checks both the samples heard and what reaches
 * stderr.
 */
#include "DemoInput.h"
#include "DemoPlayback.h"
#include "HostileInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace
{
/** A source with any length and channel count; its sample i of channel c is c + i / 1000. */
class FakeReader final : public juce::AudioFormatReader
{
public:
    // usesFloatingPointData makes the base class treat the int* buffers as floats, which is why
    // readSamples writes through a float cast; length and channel count are whatever the case
    // claims.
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
        // An unreadable source fails every read before recording anything.
        if (! canRead)
            return false;
        // Records the end of the furthest request even past lengthInSamples, because the fake
        // delivers values at any position.
        furthestRead = std::max (furthestRead, startSampleInFile + numSamples);
        // The value c + position / 1000 identifies both channel and sample: channel 1 at position
        // 5 is 1.005.
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    reinterpret_cast<float*> (destChannels[c])[startOffsetInDestBuffer + i] =
                        (float) c + (float) (startSampleInFile + i) / 1000.0f;
        return true;
    }

    /** Like a decoder that has used up its file once asked for more than it holds. */
    bool ranDryAfter (juce::int64 held) const { return furthestRead > held; }

    juce::int64 furthestRead = 0;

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
        // Defaults to longestDemoInput; only the last case sets 4, so the cap cuts a 10-sample
        // source to its first four.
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
        const auto read = readDemoInput (reader, c.longest);
        // Only a failing read gives a refusal; empty, channelless and over-long sources return no
        // audio without one.
        EXPECT_EQ (read.refusal.isNotEmpty(), ! c.readable); // a reader that fails is reported
        const auto& demo = read.audio;
        ASSERT_EQ (demo.getNumSamples(), c.samples);
        if (c.samples == 0)
            continue;
        // Audio, when there is any, has two channels: mono is copied to both, giving an offset of
        // 0, and wider sources give their first two.
        ASSERT_EQ (demo.getNumChannels(), 2);
        for (int i = 0; i < c.samples; ++i)
        {
            EXPECT_FLOAT_EQ (demo.getSample (0, i), (float) i / 1000.0f);
            EXPECT_FLOAT_EQ (demo.getSample (1, i), (float) i / 1000.0f + c.secondChannelOffset);
        }
    }
}

TEST (DemoInput, AClaimedLengthIsReadAsFarAsTheSourceDeliversIt)
{
    // The fake reads past held as readily as within it; only the callback below tells
    // readDemoInput the source ran dry.
    constexpr juce::int64 held = 300000;
    const struct
    {
        const char* name;
        juce::int64 claimed;
        int samples; // 0: refused
    } cases[] = {
        { "as claimed", held, (int) held },
        { "less than a block short: the rest is silence", held + demoReadBlock - 1, (int) held + demoReadBlock - 1 },
        { "a block short", held + 2 * demoReadBlock, 0 },
        { "2^31 - 1 claimed", std::numeric_limits<int>::max(), 0 },
    };

    // A claim less than a block beyond what is held comes back at its claimed length; one two
    // blocks over, or 2^31 - 1, is refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeReader reader (c.claimed, 2, true);
        // Reports dry once any read has reached past held.
        const auto demo = readDemoInput (reader, longestDemoInput, [&reader] { return reader.ranDryAfter (held); });
        EXPECT_EQ (demo.audio.getNumSamples(), c.samples);
        EXPECT_EQ (demo.refusal.isNotEmpty(), c.samples == 0);
        // Nothing was read, nor so room made, for more than a block past what the source holds.
        EXPECT_LE (reader.furthestRead, held + 2 * demoReadBlock);
    }
}

/** A scratch folder made the current one, for demo files. */
class DemoFolder : public testing::Test
{
protected:
    // Relative demo paths resolve into folder while the fixture lives; previous was captured
    // during member initialisation, before this body changes directory.
    DemoFolder()
    {
        folder.createDirectory();
        folder.setAsCurrentWorkingDirectory();
    }

    // Restores the directory before deleting folder, so the process is not left inside a removed
    // directory.
    ~DemoFolder() override
    {
        previous.setAsCurrentWorkingDirectory();
        folder.deleteRecursively();
    }

    // (i + 1) / 128 is exact in float and never zero, so each value survives a 32-bit float file
    // unchanged and differs from silence.
    static float demoSample (int i) { return (float) (i + 1) / 128.0f; }

    /** A mono 32-bit float file of `length` samples, so the values come back exactly. */
    void writeDemo (const juce::String& name, int length)
    {
        juce::AudioBuffer<float> audio (1, length);
        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, demoSample (i));

        auto stream = folder.getChildFile (name).createOutputStream();
        ASSERT_NE (stream, nullptr);
        // The stream is released only after a writer exists, so if creation fails the ASSERT
        // returns while the unique_ptr still frees it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release(); // the writer owns it now
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, length));
    }

    /** What a processor built with NIMBRA_DEMO_INPUT set so plays; see playTwoDryBlocks. */
    static std::vector<float> playTwoBlocks (const juce::String& setting)
    {
        // Set before the harness is built so its processor sees it, and unset when this returns.
        const ScopedDemoSetting demo (setting);
        ProcessorHarness host (false);
        return playTwoDryBlocks (host);
    }

    juce::File previous = juce::File::getCurrentWorkingDirectory();
    // Unique per fixture: tests run in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimbra-demo-" + juce::Uuid().toString());
};

TEST_F (DemoFolder, ARelativePathLoopsTheFileInPlaceOfTheInput)
{
    constexpr int length = 100;
    writeDemo ("voice.wav", length);

    // The relative name resolves against folder, the working directory; the full path names the
    // same file, and both must play it.
    for (const auto& setting : { juce::String ("voice.wav"), folder.getChildFile ("voice.wav").getFullPathName() })
    {
        SCOPED_TRACE (setting);
        const auto heard = playTwoBlocks (setting);
        // Two 256-sample blocks loop the 100-sample file: heard[250] is demoSample (50).
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ (heard[i], demoSample ((int) i % length)) << i;
    }
}

TEST_F (DemoFolder, AHeaderClaimingMoreThanTheFileHoldsLeavesTheLiveInput)
{
    // 108 bytes: a 16-bit mono WAV header whose data chunk claims far more than the 64 bytes after it.
    const auto writeLyingWav = [this] (const char* name, juce::uint32 claimedBytes)
    {
        // The 108 bytes are a 44-byte header and the 64 data bytes after it, with the data size
        // field set to claimedBytes.
        const auto wav = hostile::wav (1, 16, 1, claimedBytes, 64);
        ASSERT_EQ (wav.size(), 108u);
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (wav.data(), wav.size()));
    };
    writeLyingWav ("one gigabyte.wav", 1u << 30);
    writeLyingWav ("four gigabytes.wav", 0xffffffffu);

    for (const char* setting : { "one gigabyte.wav", "four gigabytes.wav" })
    {
        SCOPED_TRACE (setting);
        testing::internal::CaptureStderr();
        // With mix at 0 the output is the dry input, so liveInputLevel on every sample shows the
        // live input was kept.
        for (const float sample : playTwoBlocks (setting))
            ASSERT_EQ (sample, liveInputLevel);
        const auto said = testing::internal::GetCapturedStderr();
        // Each refused file prints exactly one line, naming the reason.
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE (said.find ("claims more audio than the file holds"), std::string::npos) << said;
    }
}

TEST_F (DemoFolder, WithoutAPlayableFileTheLiveInputStays)
{
    writeDemo ("empty.wav", 0);
    folder.getChildFile ("notes.wav").replaceWithText ("not audio at all");

    // An empty setting, a missing file, a zero-length WAV, text under a .wav name and a directory
    // each leave the live input.
    for (const char* setting : { "", "missing.wav", "empty.wav", "notes.wav", "." })
    {
        SCOPED_TRACE (setting);
        for (const float sample : playTwoBlocks (setting))
            ASSERT_EQ (sample, liveInputLevel);
    }
}

TEST_F (DemoFolder, CompressedFilesPlayAsTheirDecoderGivesThem)
{
    // Long enough to be read in several blocks, ending within one. Never negative: JUCE's FLAC
    // reader shifts each decoded sample left, which the sanitizers count as undefined for a
    // negative one.
    constexpr int length = 3 * demoReadBlock + 4321;
    juce::AudioBuffer<float> audio (2, length);
    // A fixed seed keeps the file, and any failure, reproducible.
    juce::Random random (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.5f * random.nextFloat());

    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &flac, &ogg })
    {
        SCOPED_TRACE (format->getFormatName());
        const auto file = folder.getChildFile ("demo" + format->getFileExtensions()[0]);
        {
            auto stream = file.createOutputStream();
            ASSERT_NE (stream, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release(); // the writer owns it now
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, length));
        }

        // What the decoder gives in one read of the whole length.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        // Sized from the length the decoder reports, not from length: the demo is held to what
        // this reader gives, sample for sample.
        juce::AudioBuffer<float> expected (2, (int) reader->lengthInSamples);
        ASSERT_TRUE (reader->read (&expected, 0, expected.getNumSamples(), 0, true, true));

        testing::internal::CaptureStderr();
        const auto demo = loadDemoInput (file.getFileName());
        // A good file loads without printing anything.
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ (demo.getNumSamples(), expected.getNumSamples());
        ASSERT_EQ (demo.getNumChannels(), 2);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < demo.getNumSamples(); ++i)
                ASSERT_EQ (demo.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
    }
}

TEST_F (DemoFolder, AChainedOggPlaysWholeWhenNoLaterStreamHasFewerChannelsThanTheFirst)
{
    // Mono then stereo, or stereo twice: both must yield the samples of both streams, 2 *
    // chainedOggStreamLength, with nothing on stderr.
    for (const auto& [first, second] : { std::pair { 1, 2 }, std::pair { 2, 2 } })
    {
        SCOPED_TRACE (std::to_string (first) + " channels, then " + std::to_string (second));
        const auto ogg = hostile::chainedOgg (first, second);
        ASSERT_TRUE (folder.getChildFile ("chained.ogg").replaceWithData (ogg.data(), ogg.size()));

        testing::internal::CaptureStderr();
        const auto demo = loadDemoInput ("chained.ogg");
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ (demo.getNumSamples(), 2 * hostile::chainedOggStreamLength);
    }
}
} // namespace
