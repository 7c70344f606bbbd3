#include "DemoInput.h"

#include "RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
const juce::String claimsMoreThanHeld = "its header claims more audio than the file holds";

/** A file as its reader sees it, noting when the reader wants input past the end: a decoder that
    does has nothing left but what it has decoded. */
class EndWatchingStream final : public juce::InputStream
{
public:
    explicit EndWatchingStream (const juce::File& file) : source (file) {}

    bool openedOk() const { return source.openedOk(); }
    bool hasRunDry() const noexcept { return ranDry; }
    /** For after a reader's set-up, which may look at the end of the file for its length. */
    void forgetTheEnd() noexcept { ranDry = false; }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

    // libFLAC asks this before it reads, and stops without reading at a yes.
    bool isExhausted() override
    {
        const bool exhausted = source.isExhausted();
        ranDry = ranDry || exhausted;
        return exhausted;
    }

    int read (void* destination, int maxBytesToRead) override
    {
        const int got = source.read (destination, maxBytesToRead);
        ranDry = ranDry || (maxBytesToRead > 0 && got <= 0);
        return got;
    }

private:
    juce::FileInputStream source;
    bool ranDry = false;
};

/** True when the reader decodes plain samples, whose size the file must then hold in full. */
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

/** JUCE's WAV and AIFF readers decode 8, 16, 24 and 32-bit integers and 32-bit floats; of any
    other samples they report success and leave the destination as it was. */
bool decodesItsSamples (const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;
    return reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

bool claimsMoreThanTheFileHolds (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * (reader.bitsPerSample / 8);
    if (bytesPerFrame <= 0)
        return false;

    // No overflow: the length is at most an int's range once readDemoInput accepts it.
    const auto length = std::min (reader.lengthInSamples, static_cast<juce::int64> (std::numeric_limits<int>::max()));
    return length * bytesPerFrame > file.getSize();
}

/** Why the file open in reader may not be read; empty when it may. `setUpRanDry` tells whether the
    reader went to the end of the file while it read the header. */
juce::String refusalBeforeReading (const juce::AudioFormatReader& reader, const juce::File& file, bool setUpRanDry)
{
    if (reader.numChannels > mostDemoChannels)
        return "it has " + juce::String (reader.numChannels) + " channels, more than "
               + juce::String (mostDemoChannels);

    if (! isUncompressed (reader))
        return {};
    if (! decodesItsSamples (reader))
        return "its " + juce::String (reader.bitsPerSample) + "-bit " + (reader.usesFloatingPointData ? "float " : "")
               + "samples are not decoded";
    if (claimsMoreThanTheFileHolds (reader, file))
        return claimsMoreThanHeld;
    // A plain file's reader stops at the end of its last chunk, unless a chunk claims to go further.
    if (setUpRanDry)
        return "a chunk in it runs past the end of the file";
    return {};
}

/** The reader of the first basic format that takes the file by its extension, as
    juce::AudioFormatManager::createReaderFor does, reading through an EndWatchingStream. */
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                     EndWatchingStream*& stream)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto source = std::make_unique<EndWatchingStream> (file);
        if (! source->openedOk())
            return nullptr;

        if (std::unique_ptr<juce::AudioFormatReader> reader { format->createReaderFor (source.get(), false) })
        {
            stream = source.release(); // the reader owns it now
            return reader;
        }
    }
    return nullptr;
}
} // namespace

DemoRead readDemoInput (juce::AudioFormatReader& reader, int maxSamples, const std::function<bool()>& sourceRanDry)
{
    const auto length = reader.lengthInSamples;
    if (reader.numChannels == 0 || length <= 0 || length > std::numeric_limits<int>::max() || maxSamples <= 0)
        return {};

    const int wanted = static_cast<int> (std::min (length, static_cast<juce::int64> (maxSamples)));
    juce::AudioBuffer<float> audio (2, sourceRanDry ? std::min (wanted, demoReadBlock) : wanted);

    for (int done = 0; done < wanted;)
    {
        if (sourceRanDry && sourceRanDry() && wanted - done > demoReadBlock)
            return { {}, claimsMoreThanHeld };

        const int count = std::min (demoReadBlock, wanted - done);
        if (audio.getNumSamples() < done + count)
            audio.setSize (2, std::min (wanted, std::max (done + count, 2 * audio.getNumSamples())), true);

        if (! reader.read (&audio, done, count, done, true, true))
            return { {}, "its audio could not be decoded" };
        done += count;
    }
    return { std::move (audio), {} };
}

juce::AudioBuffer<float> loadDemoInput (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.exists())
        return {};

    const auto refuse = [&file] (const juce::String& reason)
    {
        std::fprintf (stderr, "Nimbra: demo input %s not used: %s\n", file.getFullPathName().toRawUTF8(),
                      reason.toRawUTF8());
        return juce::AudioBuffer<float>();
    };

    if (! isRegularFile (file))
        return refuse ("it is not a regular file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    EndWatchingStream* stream = nullptr;
    const auto reader = openReader (formats, file, stream);
    if (reader == nullptr)
        return {};

    if (const auto reason = refusalBeforeReading (*reader, file, stream->hasRunDry()); reason.isNotEmpty())
        return refuse (reason);
    stream->forgetTheEnd();

    // A plain file's length has just been checked against its size; a compressed one's is only claimed.
    auto demo = isUncompressed (*reader) ? readDemoInput (*reader)
                                         : readDemoInput (*reader, longestDemoInput, [stream] { return stream->hasRunDry(); });
    if (demo.refusal.isNotEmpty())
        return refuse (demo.refusal);
    return std::move (demo.audio);
}
