#pragma once

// Saved states, preset files and demo audio files as an attacker would write them: each small,
// generated, named.

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <string_view>
#include <vector>

namespace hostile
{
/** A state block around text: "VC2!", the text's length, the text and a zero byte. */
inline juce::MemoryBlock stateBlock (std::string_view text)
{
    const auto length = (juce::uint32) text.size();
    const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                  juce::ByteOrder::swapIfBigEndian (length) };
    juce::MemoryBlock block (header, sizeof (header));
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

inline std::string repeated (std::string_view piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct NamedInput
{
    std::string name;
    juce::MemoryBlock bytes;
};

/** State blocks that are not ours and must be refused whole. `realText` is the XML text of a real
    state, which several of them build on. */
inline std::vector<NamedInput> foreignStates (const std::string& realText)
{
    const auto beforeEnd = realText.substr (0, realText.rfind ("</Nimbra>"));
    const auto withChildren = [&beforeEnd] (const std::string& children) { return beforeEnd + children + "</Nimbra>"; };
    const auto withRootAttribute = [&realText] (const std::string& attribute)
    {
        auto text = realText;
        return text.insert (text.find ("<Nimbra") + 7, " " + attribute);
    };

    return {
        { "entity that expands itself", stateBlock (R"(<!DOCTYPE Nimbra [<!ENTITY a "x&a;">]><Nimbra presetName="&a;"/>)") },
        { "document type before a real state", stateBlock ("<!DOCTYPE Nimbra>" + realText) },
        { "attribute cut in a UTF-8 lead byte", stateBlock ("<a e=\"\xf6") },
        { "the same inside our root", stateBlock ("<Nimbra e=\"\xf6") },
        { "bytes that loop a parser", stateBlock ("<a p=\"2\xa6\xbb\x94") },
        { "the same inside our root", stateBlock ("<Nimbra program=\"2\xa6\xbb\x94") },
        { "overlong UTF-8 in a real state", stateBlock (withRootAttribute ("x=\"\xc0\xaf\"")) },
        { "surrogate in UTF-8", stateBlock (withRootAttribute ("x=\"\xed\xa0\x80\"")) },
        { "20,000 nested elements", stateBlock ("<Nimbra>" + repeated ("<a>", 20000) + repeated ("</a>", 20000) + "</Nimbra>") },
        { "a parameter holding an element", stateBlock (withChildren (R"(<PARAM id="size" value="300"><a/></PARAM>)")) },
        { "over the size bound", stateBlock (withChildren (repeated ("<Junk a=\"0123456789\"/>", 50000))) },
        { "a value longer than any of ours", stateBlock (withChildren ("<PARAM id=\"size\" value=\"1" + std::string (40, '0') + "\"/>")) },
        { "a program longer than any of ours", stateBlock (withRootAttribute ("program=\"" + std::string (40, '9') + "\"")) },
        { "a named entity", stateBlock (withRootAttribute ("presetName=\"&nbsp;\"")) },
        { "a character reference to 0", stateBlock (withRootAttribute ("presetName=\"&#0;\"")) },
        { "a comment", stateBlock (withChildren ("<!-- note -->")) },
        { "text between elements", stateBlock (withChildren ("words")) },
        { "CDATA", stateBlock (withChildren ("<![CDATA[x]]>")) },
        { "an instruction inside", stateBlock (withChildren ("<?do this?>")) },
        { "an unclosed root", stateBlock (beforeEnd) },
        { "a mismatched end tag", stateBlock (beforeEnd + "</Other>") },
        { "a second root", stateBlock (realText + "<Nimbra/>") },
    };
}

/** A WAV file at 44.1 kHz: its format chunk gives the channels, the bits and the format code (1 for
    integers, 3 for floats), and its data chunk claims `claimedBytes` and holds `heldBytes`. */
inline std::string wav (int channels, int bits, int formatCode, juce::uint32 claimedBytes, int heldBytes)
{
    const int bytesPerFrame = channels * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + claimedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatCode);
    out.writeShort ((short) channels);
    out.writeInt (44100);
    out.writeInt (44100 * bytesPerFrame);
    out.writeShort ((short) bytesPerFrame);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) claimedBytes);
    out.writeRepeatedByte (0x10, (size_t) heldBytes);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** An AIFF file at 44.1 kHz of `frames` frames of the given channels and bits. */
inline std::string aiff (int channels, int bits, int frames)
{
    const int dataBytes = frames * channels * bits / 8;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 26 + 16 + dataBytes);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate44100[10] { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }; // 80-bit float
    out.write (rate44100, sizeof (rate44100));
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + dataBytes);
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size
    out.writeRepeatedByte (0x10, (size_t) dataBytes);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** `samples` samples of noise in each of `channels` channels, written by `format` at 44.1 kHz in 16
    bits. The noise is never negative: JUCE's FLAC reader shifts each decoded sample left, which the
    sanitizers count as undefined for a negative one. */
inline std::string encodedNoise (juce::AudioFormat& format, int channels, int samples)
{
    juce::AudioBuffer<float> noise (channels, samples);
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            noise.setSample (c, i, 0.5f * random.nextFloat());

    juce::MemoryBlock bytes;
    {
        auto* out = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, 44100.0, (unsigned int) channels, 16, {}, 0));
        if (writer == nullptr)
        {
            delete out;
            return {};
        }
        writer->writeFromAudioSampleBuffer (noise, 0, samples);
    }
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** A real mono 16-bit FLAC of `samples` samples of noise whose header then claims `claimedSamples`
    (below 2^32). */
inline std::string flacClaiming (int samples, juce::uint32 claimedSamples)
{
    juce::FlacAudioFormat flac;
    auto bytes = encodedNoise (flac, 1, samples);
    if (bytes.size() < 4 + 4 + 14 + 4)
        return {};

    // "fLaC", the stream-info block's header, then 13 bytes before the low 32 bits of the sample count.
    auto* count = reinterpret_cast<unsigned char*> (bytes.data()) + 4 + 4 + 14;
    count[-1] &= 0xf0;
    for (int i = 0; i < 4; ++i)
        count[i] = (unsigned char) (claimedSamples >> (24 - 8 * i));
    return bytes;
}

/** The samples in each stream of a chainedOgg: a tenth of a second. */
inline constexpr int chainedOggStreamLength = 4410;

/** A chained Ogg Vorbis file: a stream of noise in `firstChannels` channels, then another in
    `secondChannels`. */
inline std::string chainedOgg (int firstChannels, int secondChannels)
{
    juce::OggVorbisAudioFormat ogg;
    return encodedNoise (ogg, firstChannels, chainedOggStreamLength) + encodedNoise (ogg, secondChannels, chainedOggStreamLength);
}

/** A 16-bit mono WAV of 200 samples, then a list of cue texts ("adtl") that claims `claimedBytes`
    (its type included) and holds `held`: the RIFF chunk takes the list in as far as it claims to go. */
inline std::string wavWithCueList (juce::uint32 claimedBytes, std::string_view held)
{
    auto file = wav (1, 16, 1, 400, 400);
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((juce::uint32) file.size() + claimedBytes);
    file.replace (4, 4, reinterpret_cast<const char*> (&riffSize), 4);

    juce::MemoryOutputStream list;
    list.write ("LIST", 4);
    list.writeInt ((int) claimedBytes);
    list.write ("adtl", 4);
    list.write (held.data(), held.size());
    return file.append (static_cast<const char*> (list.getData()), list.getDataSize());
}

/** The list claims 100 bytes and ends after its type, at the end of the file: 456 bytes. */
inline std::string wavEndingInACueList()
{
    return wavWithCueList (100, {});
}

/** The list holds `count` labels, each too short for the number that opens it. */
inline std::string wavWithShortCueLabels (int count)
{
    return wavWithCueList ((juce::uint32) (4 + 8 * count), repeated (std::string_view ("labl\0\0\0\0", 8), count));
}

/** JSON nested `depth` levels deep, as arrays. */
inline std::string nestedJson (int depth)
{
    return repeated ("[", depth) + repeated ("]", depth);
}

/** A preset whose "params" object holds `count` keys. */
inline std::string presetWithKeys (int count)
{
    std::string text = R"({ "name": "Many keys", "params": {)";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::string ("\"k") + std::to_string (i) + "\":1";
    return text + "} }";
}
} // namespace hostile
