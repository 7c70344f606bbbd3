// The standalone program's settings file, as users and other programs leave it, against the check
// that runs before JUCE's standalone shell reads it: whatever the check lets through, JUCE must read
// safely, and anything else is set aside whole with one line on stderr.

#include "HostileInputs.h"
#include "HostileSupport.h"
#include "NimbraProcessor.h"
#include "SettingsFileCheck.h"
#include "SettingsFormats.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace hostile;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Wraps the value lines in a PROPERTIES root after an XML declaration and a blank line.
std::string xmlSettings (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

// Neither name nor value is escaped, so a value holding markup goes into the file as markup. Cases
// that want it read as text pass it already escaped.
std::string xmlValue (const std::string& name, const std::string& value)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + value + "\"/>\n";
}

/** JUCE's binary format after its magic: a count (by default, of the pairs given), then each key
    and value ending in a zero byte. */
std::string binaryPayload (const Pairs& pairs, std::optional<int> count = std::nullopt)
{
    // writeInt stores the count as four little-endian bytes. Passing count lets a case claim more
    // or fewer pairs than follow, or a negative number.
    juce::MemoryOutputStream out;
    out.writeInt (count.value_or ((int) pairs.size()));
    // Each string is written as size + 1 bytes, taking the terminating zero from c_str. One pair
    // windowX = 1 makes 4 + 8 + 2 = 14 bytes.
    for (const auto& [key, value] : pairs)
        for (const auto* text : { &key, &value })
            out.write (text->c_str(), text->size() + 1);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** JUCE's compressed format around a payload: "CPRP" and a zlib stream of it. */
std::string compressed (const std::string& payload)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        // The inner scope ends the zlib stream before out is read, since the compressor writes its
        // last bytes only when it is destroyed. 9 is the highest level.
        juce::GZIPCompressorOutputStream zlib (out, 9);
        zlib.write (payload.data(), payload.size());
    }
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** A plug-in state as the standalone saves it: base64 after the byte count. */
std::string savedState()
{
    // The state of a default processor, encoded by toBase64Encoding, which puts the byte count and
    // a dot before the data. The filterState cases such as "10.AAAA" and "-1.AAAA" edit that
    // count.
    NimbraProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding().toStdString();
}

/** Audio settings as JUCE's device manager writes them, with two MIDI inputs. */
std::unique_ptr<juce::XmlElement> audioSetup()
{
    // "11" turns on two input channels, one digit each.
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", "ALSA");
    setup->setAttribute ("audioOutputDeviceName", "Built-in Audio Analog Stereo");
    setup->setAttribute ("audioDeviceRate", 48000.0);
    setup->setAttribute ("audioDeviceBufferSize", 512);
    setup->setAttribute ("audioDeviceInChans", "11");
    for (const char* name : { "Keys", "Pads & Knobs" })
        setup->createNewChildElement ("MIDIINPUT")->setAttribute ("name", name);
    return setup;
}

/** Audio settings whose channel masks have these many channels, all on, as JUCE's device manager
    writes a mask: one digit a channel, the last channel first. */
std::string audioSetupWithChannels (int inputs, int outputs)
{
    // Example: (3, 2) gives audioDeviceInChans="111" and audioDeviceOutChans="11".
    return "<DEVICESETUP deviceType=\"ALSA\" audioDeviceInChans=\"" + std::string ((size_t) inputs, '1')
           + "\" audioDeviceOutChans=\"" + std::string ((size_t) outputs, '1') + "\"/>";
}

/** A scratch folder holding the settings file under test. */
class SettingsFolder
{
public:
    // Each SettingsFolder serves one case and is removed with everything in it, including the
    // set-aside file, a FIFO or a link.
    SettingsFolder() { folder.createDirectory(); }
    ~SettingsFolder() { folder.deleteRecursively(); }

    // An ASSERT here ends only this write, not the lambda that called it.
    void write (const std::string& bytes) const { ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); }

    juce::PropertiesFile::Options options (juce::PropertiesFile::StorageFormat format = juce::PropertiesFile::storeAsXML) const
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = format;
        o.millisecondsBeforeSaving = -1; // only when asked
        return o;
    }

    // A new Uuid for each instance keeps concurrent test processes and successive cases apart.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("nimbra-settings-" + juce::Uuid().toString());
    const juce::File file = folder.getChildFile ("Nimbra.settings");
    const juce::File aside = folder.getChildFile ("Nimbra.settings.bad");
};

// One case: a name for the trace, and a function that puts the file in place.
struct HostileFile
{
    const char* name;
    std::function<void (const SettingsFolder&)> make;
};

// content is captured by value, so the returned function owns its bytes after this call ends.
std::function<void (const SettingsFolder&)> bytes (std::string content)
{
    return [content] (const SettingsFolder& at) { at.write (content); };
}

TEST (HostileSettingsFiles, AreSetAsideWithOneLineAndJuceStartsOnDefaults)
{
    // 50,000 opening tags and then 50,000 closing ones: well-formed XML, far deeper than the
    // bound.
    const auto deep = repeated ("<a>", 50000) + repeated ("</a>", 50000);
    const auto overDeep = repeated ("<a>", SettingsBounds::deepestNesting - 1) + repeated ("</a>", SettingsBounds::deepestNesting - 1);
    // The markup is escaped, so the file itself stays shallow, and only the value read as XML is
    // 50,000 deep.
    const auto escapedDeep = repeated ("&lt;a&gt;", 50000) + repeated ("&lt;/a&gt;", 50000);
    Pairs tooMany;
    // i runs from 0 to mostValues inclusive, giving mostValues + 1 pairs, one more than allowed.
    // The keys k0, k1 and so on stay distinct.
    for (int i = 0; i <= SettingsBounds::mostValues; ++i)
        tooMany.push_back ({ "k" + std::to_string (i), "" });
    std::string tooManyXml;
    for (const auto& [key, value] : tooMany)
        tooManyXml += xmlValue (key, value);

    const HostileFile cases[] = {
        // The files of the report.
        { "nested 50,000 deep", bytes (xmlSettings (deep)) },
        { "a state of -1 bytes", bytes (xmlSettings (xmlValue ("filterState", "-1.AAAA"))) },
        { "a state of 4294967295 bytes", bytes (xmlSettings (xmlValue ("filterState", "4294967295.AAAA"))) },
        { "a pipe", [] (const SettingsFolder& at) { ASSERT_EQ (mkfifo (at.file.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "compressed, inflating past the bound", bytes (compressed (binaryPayload ({}, 1) + std::string (2 * SettingsBounds::largestFile, 'a'))) },
        { "an input channel mask of 1,000,000 channels", bytes (xmlSettings ("<VALUE name=\"audioSetup\">" + audioSetupWithChannels (1000000, 2) + "</VALUE>\n")) },
        { "compressed, 4 kB holding a channel mask of 4 million",
          bytes (compressed (binaryPayload ({ { "audioSetup", audioSetupWithChannels (4000000, 2) } }))) },

        // What else keeps JUCE from reading a file safely, or whole.
        { "nested one deeper than the bound", bytes (xmlSettings ("<VALUE name=\"audioSetup\">" + overDeep + "</VALUE>\n")) },
        { "a state of more bytes than it holds", bytes (xmlSettings (xmlValue ("filterState", "10.AAAA"))) },
        { "a state with a spaced count", bytes (xmlSettings (xmlValue ("filterState", " 3.AAAA"))) },
        { "a state as an element", bytes (xmlSettings ("<VALUE name=\"filterState\"><a/></VALUE>\n")) },
        { "binary, with an output channel mask one longer than the bound",
          bytes ("PROP" + binaryPayload ({ { "audioSetup", audioSetupWithChannels (2, SettingsBounds::longestChannelMask + 1) } })) },
        { "a value of XML nested 50,000 deep", bytes (xmlSettings (xmlValue ("lastStateFile", escapedDeep))) },
        { "a folder", [] (const SettingsFolder& at) { ASSERT_TRUE (at.file.createDirectory()); } },
        { "a link to /dev/zero", [] (const SettingsFolder& at) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (at.file, true)); } },
        { "larger than the bound",
          [] (const SettingsFolder& at)
          {
              // A valid empty settings document, extended with zero bytes to largestFile + 1. It
              // is one byte over, so its size alone decides the case.
              at.write (xmlSettings (""));
              std::filesystem::resize_file (at.file.getFullPathName().toStdString(), SettingsBounds::largestFile + 1);
          } },
        { "compressed, but not zlib", bytes ("CPRP" + std::string (64, 'x')) },
        { "compressed, cut short", bytes (compressed (binaryPayload ({ { "windowX", "1" } })).substr (0, 12)) },
        { "binary, with a negative count", bytes ("PROP" + binaryPayload ({}, -1)) },
        { "binary, with fewer pairs than its count", bytes ("PROP" + binaryPayload ({ { "windowX", "1" } }, 2)) },
        { "binary, with 2^31 - 1 counted", bytes ("PROP" + binaryPayload ({}, 0x7fffffff)) },
        { "binary, with bytes after its pairs", bytes ("PROP" + binaryPayload ({ { "windowX", "1" } }) + "x") },
        { "binary, with an empty key", bytes ("PROP" + binaryPayload ({ { "", "1" } })) },
        { "binary, with a value that is not UTF-8", bytes ("PROP" + binaryPayload ({ { "windowX", "\xff" } })) },
        { "binary, with a value of XML nested 50,000 deep", bytes ("PROP" + binaryPayload ({ { "lastStateFile", deep } })) },
        { "binary, of more values than the bound", bytes ("PROP" + binaryPayload (tooMany)) },
        { "XML of more values than the bound", bytes (xmlSettings (tooManyXml)) },
        { "XML that is not UTF-8", bytes (xmlSettings (xmlValue ("windowX", "\xff"))) },
        { "bytes that loop a parser", bytes (xmlSettings (xmlValue ("windowX", "2\xa6\xbb\x94"))) },
        { "an entity that expands itself", bytes (R"(<!DOCTYPE PROPERTIES [<!ENTITY a "x&a;">]><PROPERTIES><VALUE name="a" val="&a;"/></PROPERTIES>)") },
        { "a reference to character 0", bytes (xmlSettings (xmlValue ("windowX", "&#0;"))) },
        { "a comment", bytes (xmlSettings ("<!-- note -->\n")) },
        { "text between elements", bytes (xmlSettings ("words\n")) },
        { "another root", bytes ("<Other/>") },
        { "a value without a name", bytes (xmlSettings ("<VALUE val=\"1\"/>\n")) },
        { "an empty file", [] (const SettingsFolder& at) { ASSERT_TRUE (at.file.create()); } },
    };

    // One watch serves every case, and each watched step names its case in its label.
    HangWatch watch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SettingsFolder at;
        c.make (at);
        // The size is taken before the check so the set-aside copy can be compared with it.
        const auto size = at.file.getSize();

        testing::internal::CaptureStderr();
        bool usable = false;
        // The check must return true for every one of these cases, as well as moving the file.
        watch.run (std::string ("setting aside ") + c.name, [&] { usable = setAsideUnusableSettingsFile (at.file); });
        const auto said = testing::internal::GetCapturedStderr();

        EXPECT_TRUE (usable);
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE (said.find (at.file.getFullPathName().toStdString() + " moved to " + at.aside.getFullPathName().toStdString()),
                   std::string::npos) << said;
        // isSymbolicLink is asked as well, because exists() follows a link and reports false for a
        // dangling one.
        EXPECT_FALSE (at.file.exists() || at.file.isSymbolicLink());
        EXPECT_TRUE (at.aside.exists() || at.aside.isSymbolicLink());
        // The byte count is unchanged, so the file was moved rather than rewritten or cut short.
        EXPECT_EQ (at.aside.getSize(), size); // kept whole

        // JUCE then opens the vacated path and must start with no properties at all.
        watch.run (std::string ("JUCE reading the place of ") + c.name, [&] {
            juce::PropertiesFile settings (at.file, at.options());
            EXPECT_EQ (settings.getAllProperties().size(), 0);
        });
    }
}

TEST (HostileSettingsFiles, ASecondBadFileKeepsTheFirstOneSetAside)
{
    // The aside name is already taken by a file holding "kept".
    const SettingsFolder at;
    at.write ("first");
    ASSERT_TRUE (at.aside.replaceWithText ("kept"));

    testing::internal::CaptureStderr();
    EXPECT_TRUE (setAsideUnusableSettingsFile (at.file));
    const auto said = testing::internal::GetCapturedStderr();

    EXPECT_EQ (at.aside.loadFileAsString(), "kept");
    // The second rejected file goes to the name with (2) before .bad, and the first keeps its
    // contents.
    const auto second = at.folder.getChildFile ("Nimbra.settings(2).bad");
    EXPECT_EQ (second.loadFileAsString(), "first");
    EXPECT_NE (said.find (second.getFullPathName().toStdString()), std::string::npos) << said;
}

TEST (HostileSettingsFiles, FilesJuceWritesAreLeftAsTheyAre)
{
    const auto state = savedState();
    // Writes one file through JUCE in the given format. It holds an XML element, a boolean, a
    // base64 state, a path with characters that XML must escape, and an empty string.
    const auto writeWithJuce = [&] (const SettingsFolder& at, juce::PropertiesFile::StorageFormat format)
    {
        juce::PropertiesFile settings (at.file, at.options (format));
        settings.setValue ("windowX", 112);
        settings.setValue ("audioSetup", audioSetup().get());
        settings.setValue ("shouldMuteInput", true);
        settings.setValue ("filterState", juce::String (state));
        settings.setValue ("lastStateFile", "/home/someone/My <best> & \"only\" state.xml");
        settings.setValue ("emptiness", "");
        ASSERT_TRUE (settings.save());
    };

    // deepestNesting - 2 levels plus PROPERTIES and VALUE reach exactly deepestNesting, the
    // deepest the check accepts.
    const auto nested = repeated ("<a>", SettingsBounds::deepestNesting - 2) + repeated ("</a>", SettingsBounds::deepestNesting - 2);
    // Files that JUCE writes in all three formats, plus hand-written ones at each limit. The four
    // characters "AAAA" decode to 3 bytes, so "3.AAAA" claims exactly what it holds, where the
    // rejected "10.AAAA" claims more.
    const HostileFile cases[] = {
        { "XML", [&] (const SettingsFolder& at) { writeWithJuce (at, juce::PropertiesFile::storeAsXML); } },
        { "binary", [&] (const SettingsFolder& at) { writeWithJuce (at, juce::PropertiesFile::storeAsBinary); } },
        { "compressed", [&] (const SettingsFolder& at) { writeWithJuce (at, juce::PropertiesFile::storeAsCompressedBinary); } },
        { "nested as deep as the bound", bytes (xmlSettings ("<VALUE name=\"audioSetup\">" + nested + "</VALUE>\n")) },
        { "a byte order mark, and no values", bytes ("\xef\xbb\xbf<PROPERTIES/>") },
        { "a state without a count", bytes (xmlSettings (xmlValue ("filterState", "AAAA"))) },
        { "a state of all it holds", bytes (xmlSettings (xmlValue ("filterState", "3.AAAA"))) },
        { "channel masks as long as the bound",
          bytes (xmlSettings ("<VALUE name=\"audioSetup\">"
                              + audioSetupWithChannels (SettingsBounds::longestChannelMask, SettingsBounds::longestChannelMask) + "</VALUE>\n")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SettingsFolder at;
        c.make (at);
        juce::MemoryBlock before, after;
        // The bytes are kept so the test can show the check left the file untouched.
        ASSERT_TRUE (at.file.loadFileAsData (before));

        testing::internal::CaptureStderr();
        EXPECT_TRUE (setAsideUnusableSettingsFile (at.file));
        // An accepted file must produce no stderr output at all.
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE (at.file.loadFileAsData (after) && after == before);
        // No .bad file is created for it.
        EXPECT_FALSE (at.aside.exists());
    }
}

TEST (HostileSettingsFiles, WhatTheCheckLetsThroughJuceReadsSafely)
{
    // Real files in each format, then edits of them; of those the check accepts, JUCE reads each as
    // the standalone shell does and saves it again, which parses every value as XML.
    const SettingsFolder at;
    // One real file per format, each read back as raw bytes. Compressed variants are made later
    // from binary payloads.
    std::vector<std::string> real;
    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary })
    {
        {
            // The scope destroys each PropertiesFile before its file is read back and before the
            // next format overwrites the same path.
            juce::PropertiesFile settings (at.file, at.options (format));
            settings.setValue ("windowX", 112);
            settings.setValue ("audioSetup", audioSetup().get());
            settings.setValue ("filterState", juce::String (savedState()));
            settings.setValue ("lastStateFile", "<a b=\"c\"><d/></a>");
            ASSERT_TRUE (settings.save());
        }
        juce::MemoryBlock file;
        ASSERT_TRUE (at.file.loadFileAsData (file));
        real.emplace_back (static_cast<const char*> (file.getData()), file.getSize());
    }

    juce::Random random (fuzzSeed());
    HangWatch watch;
    const auto start = Clock::now();
    int made = 0, accepted = 0;
    // At most 3000 edits, fewer if generatorBudget runs out first.
    for (; made < 3000 && Clock::now() - start < generatorBudget; ++made)
    {
        const auto& source = real[(size_t) random.nextInt ((int) real.size())];
        // Binary files keep their four-byte PROP magic and have only the rest mutated, so the
        // edits still present as binary. XML files are mutated whole.
        auto content = source.substr (0, 4) == "PROP" ? "PROP" + mutated (source.substr (4), random) : mutated (source, random);
        // Half the binary edits are recompressed from their payload into the CPRP form.
        if (content.substr (0, 4) == "PROP" && random.nextBool())
            content = compressed (content.substr (4));
        at.write (content);

        const auto what = "edit #" + std::to_string (made) + " (seed " + std::to_string (fuzzSeed()) + ")";
        juce::String problem;
        // An empty problem means the check accepts the file. Rejected edits are skipped, since
        // only accepted ones must be read by JUCE.
        watch.run ("checking " + what, [&] { problem = settingsFileProblem (at.file); });
        if (problem.isNotEmpty())
            continue;

        ++accepted;
        watch.run ("JUCE reading " + what, [&] {
            juce::PropertiesFile settings (at.file, at.options());
            // Parses audioSetup as XML, as the shell does, and the result is unused.
            settings.getXmlValue ("audioSetup");
            // No more bytes than the text could hold.
            const auto encoded = settings.getValue ("filterState");
            juce::MemoryBlock state;
            // fromBase64Encoding reads the count before the dot. The decoded block must not exceed
            // the length of the encoded text in characters.
            state.fromBase64Encoding (encoded);
            EXPECT_LE ((int) state.getSize(), encoded.length()) << what;
            settings.save();
        });
    }
    // Prints how many edits were made and how many the check let through to JUCE.
    std::printf ("settings edits: %d made, %d accepted and read by JUCE\n", made, accepted);
    // With 3000 edits made, more than 150 must be accepted, so JUCE's reading is exercised on a
    // fair share of them.
    EXPECT_GT (accepted, made / 20);
}
} // namespace
