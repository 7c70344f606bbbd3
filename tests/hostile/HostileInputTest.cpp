// Hostile saved states, preset folders and demo files fed to a real processor, as an attacker would
// write them: generated cases, random bytes and byte flips of real ones, bounded in count and time.
// Whatever they hold, no call may crash or hang, and every parameter and every sample stays a finite
// number within its range.

#include "DemoPlayback.h"
#include "HostileInputs.h"
#include "HostileSupport.h"
#include "PresetFormat.h"
#include "PresetTestHome.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
using namespace hostile;

/** Every parameter finite and in its range, as the host and the engine see it. */
void expectSaneParameters (NimbraProcessor& processor, const std::string& after)
{
    // Walks every parameter the processor reports and checks it twice. The normalised value the
    // host sees must be finite and within 0 to 1. The plain value in the state tree must be finite
    // and within its range's start and end. A NaN fails both checks, because every comparison with
    // it is false.
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Every parameter must be a ranged one, because the range check below needs its
        // NormalisableRange. An ASSERT here leaves only this helper, and the calling test goes on
        // to its next step.
        ASSERT_NE (ranged, nullptr);
        const float normalised = parameter->getValue();
        const float plain = processor.apvts.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f)
            << ranged->paramID << " = " << normalised << " after " << after;
        ASSERT_TRUE (std::isfinite (plain) && plain >= range.start && plain <= range.end)
            << ranged->paramID << " = " << plain << " after " << after;
    }
}

// Plays one block with a note held and a sine on the input, then requires every output sample on
// every channel to be finite. A NaN or infinity that a bad state left in the engine shows up here.
void expectFiniteAudio (ProcessorHarness& host, const std::string& after)
{
    host.noteOn (0, 60);
    // The input for channel c and index i is 0.5 * sin((i + c) * 0.05), so each channel is one
    // sample ahead of the one before it. Channel 1 at i = 0 gets about 0.025.
    host.process (ProcessorHarness::blockSize, [] (int channel, int i) { return 0.5f * std::sin ((float) (i + channel) * 0.05f); });
    for (int channel = 0; channel < host.buffer.getNumChannels(); ++channel)
        for (int i = 0; i < host.buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (host.buffer.getSample (channel, i))) << "after " << after;
}

/** Text built from the pieces a state is made of, and some a parser may trip over. */
std::string markupSoup (juce::Random& random)
{
    // Each call draws these tokens at random, so roots, attributes, references, declarations and
    // numbers get joined in orders that no real state has.
    static const char* const pieces[] {
        "<", ">", "/>", "</", "Nimbra", "PARAM", " id=\"", " value=\"", "\"", "'", "=", " ", "size", "mix",
        "nan", "-inf", "1e999999999", "5e4294967297", "0.5", "&amp;", "&#", "&#x", ";", "<!", "<?", "?>",
        "]]>", "<!DOCTYPE", "<!ENTITY", "&a;", "\xf6", "\xc3\xa9", "\xed\xa0\x80", "\xa6\xbb\x94", "\n",
    };
    // Half the soups open with the root's name, so more of them get past the parser's root check.
    std::string text = random.nextBool() ? "<Nimbra" : "";
    // nextInt (200) gives 0 to 199, and counting i down with --i >= 0 appends exactly that many
    // tokens. A draw of 0 leaves only the optional prefix, or an empty string.
    for (int i = random.nextInt (200); --i >= 0;)
        text += pieces[random.nextInt ((int) std::size (pieces))];
    return text;
}

/** A real state whose values are replaced by odd numbers and whose elements are repeated. */
std::string withOddValues (std::string text, juce::Random& random)
{
    static const char* const odd[] {
        "nan", "-nan", "inf", "-inf", "1e999", "-1e308", "3.4028236e38", "1e-320", "5e4294967297",
        "99999999999999999999", "-0", "+7", "0x10", "", " 12 ", "12abc", "1e", ".", "-", "3.6",
    };
    // Visits each value="..." attribute in turn. About one in four (nextInt (4) == 0) has its text
    // swapped for an odd value, and the rest are left alone. Searching again from at + 1 moves
    // past the attribute just handled.
    for (size_t at = text.find ("value=\""); at != std::string::npos; at = text.find ("value=\"", at + 1))
    {
        if (random.nextInt (4) != 0)
            continue;
        // 7 is the length of value=" so start is the value's first character, and the replaced
        // count runs up to the next quote.
        const auto start = at + 7;
        text.replace (start, text.find ('"', start) - start, odd[random.nextInt ((int) std::size (odd))]);
    }

    // When both the first PARAM and the closing root tag are found, half the time the whole run of
    // children between them is copied in before the closing tag. Each id then appears twice, so
    // the restore meets duplicates.
    const auto firstChild = text.find ("<PARAM");
    const auto end = text.rfind ("</Nimbra>");
    if (firstChild != std::string::npos && end != std::string::npos && random.nextBool())
        text.insert (end, text.substr (firstChild, end - firstChild)); // every parameter a second time
    return text;
}

// Fixture for restoring state blocks. Each restore runs under a HangWatch and is followed by the
// parameter check, and the counter decides when the costlier audio and re-save checks run.
class HostileStates : public testing::Test
{
protected:
    void restore (const std::string& what, const juce::MemoryBlock& block)
    {
        watch.run (what, [&] { host.processor->setStateInformation (block.getData(), (int) block.getSize()); });
        expectSaneParameters (*host.processor, what);

        // Now and then: audio stays finite, and what is saved again is a state of ours, as small as ever.
        if (++restores % 25 == 0)
        {
            // Only every 25th restore plays audio and saves. The count runs across all the
            // generators of a test, so the rest of the restores check parameters alone.
            expectFiniteAudio (host, what);
            juce::MemoryBlock saved;
            host.processor->getStateInformation (saved);
            // A state saved again must stay under 16384 bytes, so duplicated children or huge
            // values that were read in are not carried into the next save.
            EXPECT_LT (saved.getSize(), 16384u) << what;
        }
    }

    HangWatch watch;
    ProcessorHarness host;
    int restores = 0;
};

TEST_F (HostileStates, NeverCrashHangOrPoisonTheProcessor)
{
    host.set ("size", 300.0f);
    host.set ("density", 60.0f);
    juce::MemoryBlock real;
    host.processor->getStateInformation (real);
    // Drops the first 8 bytes and the last byte of the saved block, keeping the text between them.
    // Most generators edit that text and wrap it again with hostile::stateBlock, while the last
    // one mutates the whole block.
    const std::string realText (static_cast<const char*> (real.getData()) + 8, real.getSize() - 9);

    // The named cases from hostile::foreignStates are restored first, before any random input.
    for (const auto& c : hostile::foreignStates (realText))
        restore (c.name, c.bytes);

    // The seed from fuzzSeed() is written into every generated case's name, so a failing block can
    // be made again.
    juce::Random random (fuzzSeed());
    // Makes and restores up to count blocks of one kind, stopping early once generatorBudget has
    // passed since start. onPresetChanged counts how many of them the processor took in as a
    // state, and the printed line reports both numbers.
    const auto generate = [&] (const char* kind, int count, auto&& makeBlock)
    {
        const auto start = Clock::now();
        int made = 0, read = 0;
        host.processor->onPresetChanged = [&read] { ++read; };
        for (; made < count && Clock::now() - start < generatorBudget; ++made)
            restore (std::string (kind) + " #" + std::to_string (made) + " (seed " + std::to_string (fuzzSeed()) + ")", makeBlock());
        // Cleared before generate returns, because the callback refers to read, a local of this
        // call, which later restores would otherwise reach.
        host.processor->onPresetChanged = nullptr;
        std::printf ("%s: %d blocks, %d read as a state\n", kind, made, read);
    };

    generate ("random bytes", 20000, [&] {
        // 0 to 599 random bytes, half wrapped with stateBlock and half handed over as they are.
        const auto bytes = randomBytes (random, random.nextInt (600));
        return random.nextBool() ? hostile::stateBlock (bytes) : juce::MemoryBlock (bytes.data(), bytes.size());
    });
    generate ("markup soup", 10000, [&] { return hostile::stateBlock (markupSoup (random)); });
    generate ("odd values in a real state", 5000, [&] { return hostile::stateBlock (withOddValues (realText, random)); });
    generate ("byte flips of a real state", 20000, [&] {
        // Half keep the real header, so its length and the text disagree.
        if (random.nextBool())
            return hostile::stateBlock (mutated (realText, random));
        // The other half mutates the saved block as a whole, header included.
        const auto whole = mutated (std::string (static_cast<const char*> (real.getData()), real.getSize()), random);
        return juce::MemoryBlock (whole.data(), whole.size());
    });
}

TEST (HostilePresetFolders, NeverStopThePluginFromLoading)
{
    // All the files are in place before the processor is constructed, so construction, every
    // program change and the save below all meet them.
    PresetTestHome testHome;
    const auto folder = testHome.presetFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto write = [&folder] (const juce::String& name, const std::string& text)
    {
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (text.data(), text.size()));
    };

    write ("deep.json", hostile::nestedJson (48000));
    write ("many keys.json", hostile::presetWithKeys (300000));
    write ("huge.json", "{}");
    // Extends the two-byte "{}" to 100u << 20 = 104,857,600 bytes, and the added tail reads as
    // zero bytes.
    std::filesystem::resize_file (folder.getChildFile ("huge.json").getFullPathName().toStdString(), 100u << 20);
    // Opening a FIFO for reading blocks until a writer appears, and none ever does. A plain read
    // of pipe.json would therefore hang under the watch.
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.json").getFullPathName().toRawUTF8(), 0600), 0);
    // A link to /dev/zero yields endless zero bytes to any reader that follows it.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.json"), true));
    write ("long numbers.json", R"({ "name": "Long", "params": { "size": 123456789012345678901234567890, "mix": "1e9999999999", "pan": -9223372036854775809 } })");
    write ("strings.json", R"({ "name": "Strings", "params": { "size": "nan", "density": "5e4294967297", "pitch": [ 1 ], "mix": {} } })");

    juce::Random random (fuzzSeed());
    std::vector<float> values;
    // Draws one value per parameter, evenly between its min and max, so the flipped files start
    // from a well-formed preset.
    for (const auto& definition : paramSpecs())
        values.push_back (definition.min + random.nextFloat() * (definition.max - definition.min));
    const auto real = userPresetText ("Real", values).toStdString();
    // The 150 rounds write 300 files: random runs of 0 to 399 bytes, and byte flips of the real
    // preset text.
    for (int i = 0; i < 150; ++i)
    {
        write ("random " + juce::String (i) + ".json", randomBytes (random, random.nextInt (400)));
        write ("flipped " + juce::String (i) + ".json", mutated (real, random));
    }

    HangWatch watch;
    std::unique_ptr<ProcessorHarness> host;
    // Construction runs under the watch like every later call, so a hang there is reported by
    // name.
    watch.run ("constructing the processor", [&] { host = std::make_unique<ProcessorHarness>(); });
    EXPECT_GE (host->processor->getNumPrograms(), 30);

    // Every program is loaded and checked, and programs 0, 10, 20 and so on also play audio.
    for (int program = 0; program < host->processor->getNumPrograms(); ++program)
    {
        const auto what = "program " + std::to_string (program) + " " + host->processor->getProgramName (program).toStdString();
        watch.run (what, [&] { host->processor->setCurrentProgram (program); });
        expectSaneParameters (*host->processor, what);
        if (program % 10 == 0)
            expectFiniteAudio (*host, what);
    }

    bool saved = false;
    // Saving a preset must succeed while the hostile files are still in the folder.
    watch.run ("saving and rescanning", [&] { saved = host->processor->saveUserPreset ("Mine"); });
    EXPECT_TRUE (saved);
}

/** A scratch folder for demo files. */
class HostileDemoInputs : public testing::Test
{
protected:
    // The folder is made for each fixture and removed with everything it holds, the FIFO included.
    HostileDemoInputs() { EXPECT_TRUE (folder.createDirectory()); }
    ~HostileDemoInputs() override { folder.deleteRecursively(); }

    juce::File write (const char* name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    /** A processor constructed with the file as its demo input, and what it said on stderr meanwhile. */
    std::unique_ptr<ProcessorHarness> constructWithDemo (const juce::File& file, const std::string& what, std::string& said)
    {
        // The demo setting lives only for this call, so it covers construction and is gone before
        // the caller plays audio.
        const ScopedDemoSetting demo (file.getFullPathName());
        // Capture starts before the watched construction and ends after it, so said holds exactly
        // what construction wrote to stderr.
        testing::internal::CaptureStderr();
        std::unique_ptr<ProcessorHarness> host;
        watch.run ("constructing with a demo input of " + what, [&] { host = std::make_unique<ProcessorHarness> (false); });
        said = testing::internal::GetCapturedStderr();
        return host;
    }

    // Unique per fixture: tests run in parallel processes.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("nimbra-hostile-demo-" + juce::Uuid().toString());
    HangWatch watch;
};

TEST_F (HostileDemoInputs, LeaveTheLiveInputWithOneLineEach)
{
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        const char* name;
        juce::File file;
    } cases[] = {
        { "WAV of 1,441 channels", write ("wide.wav", hostile::wav (1441, 32, 1, 2 * 1441 * 4, 2 * 1441 * 4)) },
        { "AIFF of 1,441 channels", write ("wide.aiff", hostile::aiff (1441, 32, 2)) },
        { "a pipe", pipe },
        { "12-bit WAV", write ("twelve.wav", hostile::wav (1, 12, 1, 64, 64)) },
        { "16-bit float WAV", write ("half float.wav", hostile::wav (1, 16, 3, 64, 64)) },
        { "12-bit AIFF", write ("twelve.aiff", hostile::aiff (1, 12, 64)) },
        { "3 KB FLAC claiming 2^31 - 1 samples", write ("endless.flac", hostile::flacClaiming (1500, 0x7fffffff)) },
        { "chained Ogg, stereo then mono", write ("stereo then mono.ogg", hostile::chainedOgg (2, 1)) },
        { "chained Ogg, 8 channels then mono", write ("8 then mono.ogg", hostile::chainedOgg (8, 1)) },
        { "456-byte WAV ending inside a cue list", write ("cue list.wav", hostile::wavEndingInACueList()) },
    };

    // Each case needs three things. Every sample of two dry blocks must equal liveInputLevel.
    // stderr must get exactly one line. That line must name the file's full path.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string said;
        const auto host = constructWithDemo (c.file, c.name, said);
        for (const float sample : playTwoDryBlocks (*host))
            ASSERT_EQ (sample, liveInputLevel);
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE (said.find (c.file.getFullPathName().toStdString()), std::string::npos) << said;
    }
}

TEST_F (HostileDemoInputs, ACueListDamagedWithinTheFileLeavesTheAudioToPlay)
{
    // 2 MB of labels: each read the rest of the file for a text, so together they took minutes.
    const auto file = write ("short labels.wav", hostile::wavWithShortCueLabels (1 << 18));
    std::string said;
    const auto host = constructWithDemo (file, "a WAV of 2^18 labels too short for their numbers", said);
    // No line at all on stderr, and the samples still play. 0x1010 = 4112, and 4112 / 32768 is
    // about 0.1254883, the level each sample must match within 1e-6.
    EXPECT_EQ (said, "");

    // The WAV's samples are all 0x1010.
    for (const float sample : playTwoDryBlocks (*host))
        ASSERT_NEAR (sample, (float) 0x1010 / 32768.0f, 1.0e-6f);
}
} // namespace
