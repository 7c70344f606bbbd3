// The processor's preset list, preset loading and saving, and the host's programs.
#include "ParamSpecs.h"
#include "ProcessorHarness.h"
#include "PresetTestHome.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Members are built in declaration order, so the test home and its folder exist before the harness
// constructs the processor.
class PresetProcessor : public ::testing::Test
{
protected:
    PresetTestHome testHome; // before the processor, whose constructor scans the user folder
    juce::File folder = testHome.presetFolder();
    ProcessorHarness harness { false };
    NimbraProcessor& processor = *harness.processor;
    // Counts onPresetChanged calls, so a test can check that a load or save notifies exactly once
    // and a failed one not at all.
    int refreshes = 0;

    // The hook is installed after construction, so only calls made by the test body are counted.
    void SetUp() override { processor.onPresetChanged = [this] { ++refreshes; }; }

    float value (const juce::String& id) { return harness.get (id.toRawUTF8()); }
    void set (const char* id, float plain) { harness.set (id, plain); }

    // Moves every parameter away from its default, so a load must set each one.
    void setEverythingOffDefault()
    {
        // Sets 0.9 when the default is below 0.5 and 0.1 otherwise, so every normalised value
        // moves across the midpoint away from its default, whatever the parameter's range.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    }

    // ASSERT in a void helper ends only the helper, not the calling test.
    void writeUserFile (const juce::String& fileName, const juce::String& text)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (text));
    }

    // Returns -1 when no entry has that name; as the out-of-range test shows, loading -1 changes
    // nothing.
    int indexOf (const juce::String& name) const
    {
        const auto presets = processor.presets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == name)
                return (int) i;
        return -1;
    }

    // Names of the non-factory entries, in list order.
    juce::StringArray userNames() const
    {
        juce::StringArray names;
        for (const auto& entry : processor.presets())
            if (! entry.factory)
                names.add (entry.name);
        return names;
    }

    juce::var savedDocument (const juce::String& fileName) const
    {
        return juce::JSON::parse (folder.getChildFile (fileName).loadFileAsString());
    }
};
} // namespace

TEST_F (PresetProcessor, StartsWithTheFactoryListAndNothingApplied)
{
    const auto presets = processor.presets();
    ASSERT_EQ (presets.size(), 30u);
    EXPECT_EQ (processor.getNumPrograms(), 30);
    // The stored index is 0, yet getCurrentProgram reports noHostProgram. As a later test shows,
    // the stored index counts only when presetName matches that entry, and Init names none.
    EXPECT_EQ (processor.currentProgram.load(), 0);
    EXPECT_EQ (processor.presetName.get(), "Init");
    // No program is loaded, so the host may pick any, the first too.
    EXPECT_EQ (processor.getCurrentProgram(), NimbraProcessor::noHostProgram);

    for (const auto& definition : paramSpecs())
        EXPECT_FLOAT_EQ (value (definition.id), definition.defaultValue) << definition.id;

    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (processor.getProgramName (i), presets[(size_t) i].name);
    // Indices outside the list name Init.
    EXPECT_EQ (processor.getProgramName (-1), "Init");
    EXPECT_EQ (processor.getProgramName (30), "Init");
}

TEST_F (PresetProcessor, UserFilesFollowTheFactoryPresetsInPathOrder)
{
    writeUserFile ("b.json", R"({ "name": "Bee" })");
    writeUserFile ("A.json", R"({ "name": "Ay" })");
    // A new processor scans the folder in its constructor and so sees both files; the fixture's
    // processor scanned before they were written.
    NimbraProcessor fresh;

    const auto presets = fresh.presets();
    // There are 30 factory presets plus 2 user presets. A.json sorts before b.json with case
    // ignored, so Ay is at 30.
    ASSERT_EQ (presets.size(), 32u);
    EXPECT_EQ (presets[29].name, "Gated Choir");
    EXPECT_EQ (presets[30].name, "Ay");
    EXPECT_EQ (presets[31].name, "Bee");
}

TEST_F (PresetProcessor, EveryFactoryPresetSetsItsValuesResetsTheRestAndLeavesVoices)
{
    const auto presets = processor.presets();
    for (int i = 0; i < 30; ++i)
    {
        const auto& preset = presets[(size_t) i];
        SCOPED_TRACE (preset.name);
        // Every parameter starts off its default, so a preset that omits a key must actively reset
        // it.
        setEverythingOffDefault();
        // voices is set to 12 and must survive the load; freeze is turned on and must end at 0.
        set ("voices", 12.0f);
        set ("freeze", 1.0f);
        refreshes = 0;

        processor.loadPreset (i);

        const auto* params = preset.data["params"].getDynamicObject();
        ASSERT_NE (params, nullptr);
        for (const auto& definition : paramSpecs())
        {
            if (definition.notInPresets)
                continue;
            // A parameter's expected value is the preset's own value if it names it, otherwise the
            // default; notInPresets parameters are skipped above.
            const auto expected = params->hasProperty (definition.id) ? (float) params->getProperty (definition.id)
                                                                : definition.defaultValue;
            // The tolerance is relative, at least 1e-4. For example, a size of 300 allows 0.03,
            // which absorbs rounding through the normalised range.
            EXPECT_NEAR (value (definition.id), expected, 1.0e-4f * std::max (1.0f, std::abs (expected))) << definition.id;
        }

        EXPECT_FLOAT_EQ (value ("voices"), 12.0f);
        EXPECT_FLOAT_EQ (value ("freeze"), 0.0f);
        EXPECT_EQ (processor.getCurrentProgram(), i);
        EXPECT_EQ (processor.presetName.get(), preset.name);
        EXPECT_EQ (refreshes, 1);
    }
}

TEST_F (PresetProcessor, OutOfRangeValuesClampAndFractionalChoicesRound)
{
    writeUserFile ("odd.json", R"({ "params": { "size": 99999, "pitch": -100, "quant": 2.6, "sync": 1.4,
                                                "lfo1_target": 42, "mix": "nan", "shape": "inf", "fine": "12.5" } })");
    // Rescans so odd.json joins the list; without this, indexOf returns -1 and the load does
    // nothing.
    processor.scanUserPresets();
    // mix and shape start away from their defaults, so the fallback from "nan" and "inf" is
    // visible.
    set ("mix", 0.9f);
    set ("shape", 0.1f);

    processor.loadPreset (indexOf ("odd"));

    // size 99999 clamps to 2000 and pitch -100 to -24. quant 2.6 rounds to 3 and sync 1.4 to 1,
    // and lfo1_target 42 ends at 9.
    EXPECT_FLOAT_EQ (value ("size"), 2000.0f);
    EXPECT_FLOAT_EQ (value ("pitch"), -24.0f);
    EXPECT_FLOAT_EQ (value ("quant"), 3.0f);
    EXPECT_FLOAT_EQ (value ("sync"), 1.0f);
    EXPECT_FLOAT_EQ (value ("lfo1_target"), 9.0f);
    EXPECT_FLOAT_EQ (value ("mix"), paramSpecs()[(size_t) paramIndex ("mix")].defaultValue);
    EXPECT_FLOAT_EQ (value ("shape"), paramSpecs()[(size_t) paramIndex ("shape")].defaultValue);
    // fine, written as the string "12.5", still reads as a number.
    EXPECT_NEAR (value ("fine"), 12.5f, 1.0e-4f);
}

TEST_F (PresetProcessor, AnArrayListsUnderItsFileNameAndLoadsAsDefaults)
{
    writeUserFile ("Just a list.json", "[ 1, 2, 3 ]");
    writeUserFile ("garbage.json", "not json at all");
    processor.scanUserPresets();

    // The array file lists under its file name, "Just a list"; garbage.json does not parse and is
    // not listed.
    EXPECT_EQ (userNames().joinIntoString ("|"), "Just a list");

    setEverythingOffDefault();
    set ("voices", 20.0f);
    processor.loadPreset (indexOf ("Just a list"));

    // An entry with no params object resets every preset parameter to its default, while voices
    // keeps 20.
    for (const auto& definition : paramSpecs())
        EXPECT_FLOAT_EQ (value (definition.id), definition.notInPresets ? 20.0f : definition.defaultValue) << definition.id;
}

TEST_F (PresetProcessor, IndicesOutsideTheListChangeNothing)
{
    set ("size", 500.0f);
    // Neither loadPreset nor setCurrentProgram may act on -1, the list end, a far index or either
    // int extreme.
    for (const int index : { -1, 30, 99, INT_MAX, INT_MIN })
    {
        processor.loadPreset (index);
        processor.setCurrentProgram (index);
    }

    EXPECT_FLOAT_EQ (value ("size"), 500.0f);
    EXPECT_EQ (processor.presetName.get(), "Init");
    EXPECT_EQ (refreshes, 0);
}

TEST (HostPrograms, AnEmptyListStillOffersOneProgramThatLoadsNothing)
{
    const HostPrograms programs { PresetList() };

    // The empty list still offers one program, named Init, with no preset behind it; it maps to -1
    // in a list.
    EXPECT_EQ (programs.count(), 1);
    EXPECT_EQ (programs.name (0), "Init");
    EXPECT_EQ (programs.preset (0), nullptr);
    EXPECT_EQ (programs.indexIn (PresetList(), 0), -1);
}

TEST_F (PresetProcessor, OnlyAProgramThatWasLoadedIsTheHostsCurrentProgram)
{
    // A restored state may carry any program index, and any name beside it.
    const auto seventh = processor.presets()[7].name;
    const struct
    {
        int stored;
        juce::String name;
        int current;
    } cases[] = {
        { 30, "Init", NimbraProcessor::noHostProgram },
        { 99, "Init", NimbraProcessor::noHostProgram },
        { -1, "Init", NimbraProcessor::noHostProgram },
        { INT_MAX, "Init", NimbraProcessor::noHostProgram },
        { INT_MIN, "Init", NimbraProcessor::noHostProgram },
        { 7, "Init", NimbraProcessor::noHostProgram }, // the defaults, saved where program 7 was current
        { 7, seventh, 7 },
    };
    for (const auto& c : cases)
    {
        // Simulates a restored state by writing the stored index and name directly.
        processor.currentProgram = c.stored;
        processor.presetName.set (c.name);
        // The stored index counts only when it lies in the list and presetName equals that entry's
        // name. So 7 with Init gives noHostProgram, while 7 with the seventh entry's name gives 7.
        EXPECT_EQ (processor.getCurrentProgram(), c.current) << c.stored << " " << c.name;
        // getProgramName ignores presetName: for an index in range it gives the entry's name,
        // otherwise Init.
        EXPECT_EQ (processor.getProgramName (c.stored), juce::isPositiveAndBelow (c.stored, 30) ? processor.presets()[(size_t) c.stored].name : "Init");
    }
}

TEST_F (PresetProcessor, HostProgramsLoadTheirPreset)
{
    // Program 4 is the factory preset Choir Rising, whose size is 300.
    processor.setCurrentProgram (4);

    EXPECT_EQ (processor.presetName.get(), "Choir Rising");
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (value ("size"), 300.0f);
    EXPECT_EQ (refreshes, 1);
}

TEST_F (PresetProcessor, SavingDefaultsWritesEmptyParamsAndVoicesIsNeverSaved)
{
    // voices changes, yet params stays empty, because voices is never written.
    set ("voices", 12.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Plain"));

    const auto document = savedDocument ("Plain.json");
    EXPECT_EQ (document["name"].toString(), "Plain");
    EXPECT_EQ (document["category"].toString(), "User");
    ASSERT_NE (document["params"].getDynamicObject(), nullptr);
    EXPECT_TRUE (document["params"].getDynamicObject()->getProperties().isEmpty());

    EXPECT_EQ (processor.presetName.get(), "Plain");
    // After the save, the current program is the new user entry at 30, right after the factory
    // list.
    EXPECT_EQ (processor.currentProgram.load(), 30);
    EXPECT_EQ (refreshes, 1);
}

TEST_F (PresetProcessor, ASavedPresetLoadsBackItsValues)
{
    set ("size", 432.0f);
    set ("quant", 4.0f);
    set ("mix", 0.3f);
    ASSERT_TRUE (processor.saveUserPreset ("Round Trip"));

    setEverythingOffDefault();
    // currentProgram points at the saved entry, so reloading it must restore the saved values.
    processor.loadPreset (processor.currentProgram.load());

    EXPECT_NEAR (value ("size"), 432.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (value ("quant"), 4.0f);
    EXPECT_NEAR (value ("mix"), 0.3f, 1.0e-6f);
    // pitch is not in the file, so the load returns it from its off-default value to its default
    // of 0.
    EXPECT_FLOAT_EQ (value ("pitch"), 0.0f);
}

TEST_F (PresetProcessor, NamesThatDifferOnlyInRemovedCharactersShareOneFile)
{
    set ("size", 200.0f);
    // The slash is stripped from the file name, so "a/b" writes ab.json and the next save replaces
    // that file.
    ASSERT_TRUE (processor.saveUserPreset ("a/b"));
    set ("size", 300.0f);
    ASSERT_TRUE (processor.saveUserPreset ("ab"));

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);
    // After the rescan, only one entry remains, carrying the later save's name.
    EXPECT_EQ (userNames().joinIntoString ("|"), "ab");
    EXPECT_DOUBLE_EQ ((double) savedDocument ("ab.json")["params"]["size"], 300.0);
}

TEST_F (PresetProcessor, AfterASaveTheProgramIsTheSavedEntryWhereverTheRescanPutsIt)
{
    writeUserFile ("m.json", R"({ "name": "Em" })");
    writeUserFile ("z.json", R"({ "name": "Zed" })");
    processor.scanUserPresets();

    ASSERT_TRUE (processor.saveUserPreset ("n"));
    // n.json sorts between m.json and z.json, so the new entry is at 31, after Em at 30.
    EXPECT_EQ (processor.currentProgram.load(), 31);
    EXPECT_EQ (processor.presets()[31].name, "n");

    ASSERT_TRUE (processor.saveUserPreset ("b"));
    // b.json sorts before all the others, so this entry takes 30 and the current program follows
    // it there.
    EXPECT_EQ (processor.currentProgram.load(), 30);
    EXPECT_EQ (userNames().joinIntoString ("|"), "b|Em|n|Zed");
}

TEST_F (PresetProcessor, NamesNeverWriteOutsideThePresetFolder)
{
    const struct
    {
        juce::String name, fileName;
    } cases[] = {
        { "~x", "x.json" },
        { "../y", "y.json" },
        { "line\nbreak\ttab\x01", "linebreaktab.json" },
        { juce::String::repeatedString ("n", 300), juce::String::repeatedString ("n", 128) + ".json" },
    };

    // Each save must land inside the folder with the unusable characters stripped: the leading ~,
    // the ../ and the control characters. A 300-character name is cut to 128 characters for the
    // file, while presetName keeps the full text.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (processor.saveUserPreset (c.name));
        EXPECT_TRUE (folder.getChildFile (c.fileName).existsAsFile());
        EXPECT_EQ (processor.presetName.get(), c.name);
        // The listed entry keeps the name exactly as typed, not the stripped file name.
        EXPECT_EQ (processor.presets()[(size_t) processor.currentPresetIndex()].name, c.name);
    }

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 4);
    // A recursive search of the whole home finds the same four files, so nothing was written
    // elsewhere.
    EXPECT_EQ (testHome.home.findChildFiles (juce::File::findFiles, true).size(), 4);
}

TEST_F (PresetProcessor, ASaveThatCannotHappenChangesNothing)
{
    // Index 2 is Starling Cloud; loading it first gives a state for a failed save to disturb.
    processor.loadPreset (2);
    refreshes = 0;

    // A name with nothing left to name a file.
    EXPECT_FALSE (processor.saveUserPreset ("/:?~."));

    // A folder that cannot be made: a file stands where it should be.
    const auto blocker = testHome.home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Points the preset folder below a regular file, so the directory cannot be created.
    processor.setPresetFolder (blocker.getChildFile ("Presets"));
    EXPECT_FALSE (processor.saveUserPreset ("Lost"));

    EXPECT_EQ (processor.presetName.get(), "Starling Cloud");
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (processor.presets().size(), 30u);
    EXPECT_EQ (refreshes, 0);
    // The first failed save did not create the original folder either.
    EXPECT_FALSE (folder.exists());
}

TEST_F (PresetProcessor, TheUserFolderLivesInTheApplicationDataFolder)
{
    // The static folder equals the test home's preset folder, so saves in this test land there.
    EXPECT_EQ (NimbraProcessor::userPresetFolder(), folder);

    ASSERT_TRUE (processor.saveUserPreset ("Here"));
    EXPECT_TRUE (folder.getChildFile ("Here.json").existsAsFile());
}
