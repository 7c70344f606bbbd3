// The embedded factory presets: names, categories, exact bytes and the lookup by symbol name.
#include "ParamSpecs.h"
#include "PresetResources.h"

#include <gtest/gtest.h>

namespace
{
// One expected factory preset: its resource symbol, display name, category, exact byte size, and
// its params in file order.
struct FactoryRow
{
    const char* symbol;
    const char* name;
    const char* category;
    // Size of the embedded file in bytes, compared with the size getNamedPresetResource reports.
    int bytes;
    const char* params; // "id value, id value, ..." with each value as the file writes it
};

// Listed in symbol order, which matches ascending sorted order because the numbers are
// zero-padded. The list test can therefore compare sorted names index by index.
const FactoryRow factoryRows[] = {
    { "p01_first_nimbra_json", "First Nimbra", "Clouds", 162,
      "size 180, density 18, spray 0.35, pan 0.6, rev_mix 0.25, mix 0.5" },
    { "p02_slow_fog_json", "Slow Fog", "Clouds", 196,
      "size 900, density 8, spray 1.5, shape 1.0, high_cut 6000, rev_mix 0.5, rev_size 0.8, mix 0.6" },
    { "p03_starling_cloud_json", "Starling Cloud", "Clouds", 184,
      "size 120, density 60, spray 2.0, pan 0.9, pitch_rand 0.3, rev_mix 0.3, mix 0.55" },
    { "p04_dust_motes_json", "Dust Motes", "Clouds", 220,
      "size 40, density 40, density_rand 1.0, spray 3.0, buffer 10, reverse 0.3, high_cut 8000, rev_mix 0.4, "
      "mix 0.5" },
    { "p05_choir_rising_json", "Choir Rising", "Shimmer", 204,
      "size 300, density 20, spray 0.5, feedback 0.7, shimmer 0.5, rev_mix 0.6, rev_size 0.8, mix 0.55" },
    { "p06_glass_halo_json", "Glass Halo", "Shimmer", 215,
      "pitch 12, pitch_rand 12, quant 2, feedback 0.5, shimmer 0.3, size 250, density 22, rev_mix 0.7, mix 0.5" },
    { "p07_cathedral_bloom_json", "Cathedral Bloom", "Shimmer", 253,
      "size 700, density 14, spray 1.0, feedback 0.8, shimmer 0.35, sub 0.1, shape 1.0, rev_mix 0.8, "
      "rev_size 0.95, duck 0.4, mix 0.6" },
    { "p08_stretch_ten_times_json", "Stretch Ten Times", "Stretch", 218,
      "size 400, density 30, spray 0.05, scan 0.1, buffer 8, position 0.2, shape 1.0, rev_mix 0.3, mix 0.8" },
    { "p09_reverse_glacier_json", "Reverse Glacier", "Stretch", 201,
      "size 800, density 18, reverse 1.0, scan -0.05, spray 0.1, shape 1.0, rev_mix 0.6, mix 0.8" },
    { "p10_held_chord_json", "Held Chord", "Stretch", 231,
      "position 0.5, spray 0.1, size 600, density 25, pitch_rand 7, quant 3, shimmer 0.2, shape 1.0, "
      "rev_mix 0.5, mix 0.8" },
    { "p11_eighth_notes_json", "Eighth Notes", "Rhythm", 215,
      "sync 4, size 90, shape 0.2, skew -0.6, spray 0.5, delay_sync 10, delay_mix 0.25, delay_fb 0.3, mix 0.6" },
    { "p12_sixteenth_stutter_json", "Sixteenth Stutter", "Rhythm", 213,
      "sync 5, chance 0.7, size 60, shape 0.1, pitch_rand 12, quant 2, reverse 0.3, spray 0.2, mix 0.6" },
    { "p13_triplet_rain_json", "Triplet Rain", "Rhythm", 232,
      "sync 8, chance 0.6, size 150, pitch_rand 7, quant 4, spray 1.0, delay_sync 7, delay_mix 0.2, "
      "rev_mix 0.3, mix 0.55" },
    { "p14_gated_swells_json", "Gated Swells", "Rhythm", 176,
      "sync 3, size 450, skew 0.8, reverse 0.5, spray 0.6, rev_mix 0.35, mix 0.6" },
    { "p15_octave_shower_json", "Octave Shower", "Pitch", 181,
      "pitch_rand 24, quant 2, density 30, size 150, spray 0.8, rev_mix 0.4, mix 0.55" },
    { "p16_major_sparkle_json", "Major Sparkle", "Pitch", 199,
      "pitch_rand 12, quant 4, density 25, size 200, shimmer 0.2, spray 0.6, rev_mix 0.4, mix 0.55" },
    { "p17_minor_mist_json", "Minor Mist", "Pitch", 197,
      "pitch_rand 12, quant 5, size 400, density 15, high_cut 7000, spray 1.0, rev_mix 0.5, mix 0.6" },
    { "p18_pentatonic_wind_json", "Pentatonic Wind", "Pitch", 198,
      "pitch_rand 12, quant 6, density 35, size 120, pan 1.0, spray 1.2, rev_mix 0.35, mix 0.55" },
    { "p19_fifths_drone_json", "Fifths Drone", "Pitch", 196,
      "pitch_rand 19, quant 3, size 1200, density 6, shape 1.0, spray 0.8, rev_mix 0.6, mix 0.65" },
    { "p20_down_below_json", "Down Below", "Pitch", 177,
      "pitch -12, sub 0.3, size 600, density 14, high_cut 3000, rev_mix 0.4, mix 0.6" },
    { "p21_tape_scatter_json", "Tape Scatter", "Texture", 287,
      "size 70, density 50, density_rand 1.0, spray 4.0, buffer 12, reverse 0.5, high_cut 9000, lfo1_target 1, "
      "lfo1_shape 3, lfo1_rate 0.2, lfo1_amount 0.4, mix 0.55" },
    { "p22_reverse_swell_json", "Reverse Swell", "Texture", 181,
      "reverse 1.0, skew 0.9, size 500, density 12, spray 0.8, rev_mix 0.4, mix 0.6" },
    { "p23_granular_wash_json", "Granular Wash", "Texture", 200,
      "size 1500, density 10, shape 1.0, spray 3.0, buffer 12, rev_mix 0.7, rev_size 0.9, mix 0.7" },
    { "p24_underwater_json", "Underwater", "Texture", 264,
      "low_cut 60, high_cut 1200, size 300, density 25, spray 1.0, lfo1_target 7, lfo1_shape 3, lfo1_rate 0.15, "
      "lfo1_amount 0.6, rev_mix 0.4, mix 0.6" },
    { "p25_breathing_cloud_json", "Breathing Cloud", "Texture", 313,
      "size 250, density 20, spray 1.0, lfo1_target 4, lfo1_shape 0, lfo1_rate 0.1, lfo1_amount 0.8, "
      "lfo2_target 6, lfo2_shape 3, lfo2_rate 0.3, lfo2_amount 0.6, rev_mix 0.45, mix 0.6" },
    { "p26_bit_swarm_json", "Bit Swarm", "Glitch", 188,
      "size 8, density 150, spray 1.0, pitch_rand 24, quant 1, shape 0.0, pan 1.0, mix 0.5" },
    { "p27_broken_radio_json", "Broken Radio", "Glitch", 272,
      "size 25, density 80, density_rand 1.0, reverse 0.5, high_cut 4000, low_cut 400, lfo1_target 5, "
      "lfo1_shape 4, lfo1_rate 4.0, lfo1_amount 0.5, mix 0.55" },
    { "p28_skipping_cd_json", "Skipping CD", "Glitch", 176,
      "sync 5, size 120, spray 0.0, position 0.25, chance 0.5, shape 0.0, mix 0.7" },
    { "p29_play_the_cloud_json", "Play the Cloud", "MIDI", 164,
      "midi_mode 1, size 250, density 30, spray 0.6, rev_mix 0.4, mix 0.7" },
    { "p30_gated_choir_json", "Gated Choir", "MIDI", 198,
      "midi_mode 2, size 300, density 40, shimmer 0.2, feedback 0.3, spray 0.8, rev_mix 0.5, mix 0.8" },
};

// Splits the params string at commas. Every piece after the first keeps a leading space, so
// callers trim before splitting the id from the value.
juce::StringArray paramPairs (const FactoryRow& row)
{
    return juce::StringArray::fromTokens (row.params, ",", "");
}

// The file layout: LF line ends, one space before the top-level keys, two before each param.
juce::String expectedText (const FactoryRow& row)
{
    // Rebuilds the file text from the row, so any difference in spacing, order or number format
    // fails the string compare. For "size 180, density 18" the entries are '  "size": 180' and '
    // "density": 18', joined by a comma and a newline.
    juce::StringArray entries;
    for (const auto& pair : paramPairs (row))
    {
        const auto trimmed = pair.trim();
        entries.add ("  \"" + trimmed.upToFirstOccurrenceOf (" ", false, false) + "\": "
                     + trimmed.fromFirstOccurrenceOf (" ", false, false));
    }

    // The text ends at the closing brace, with no newline after it.
    return "{\n \"name\": \"" + juce::String (row.name) + "\",\n \"category\": \"" + row.category
           + "\",\n \"params\": {\n" + entries.joinIntoString (",\n") + "\n }\n}";
}

// Returns the resource as UTF-8 text, or an empty string when the symbol is unknown.
juce::String resourceText (const char* symbol)
{
    // Filled in with the byte count by getNamedPresetResource.
    int size = 0;
    const auto* bytes = getNamedPresetResource (symbol, size);
    return bytes == nullptr ? juce::String() : juce::String::fromUTF8 (bytes, size);
}
} // namespace

TEST (PresetFactoryData, ListsExactlyTheThirtyFactorySymbols)
{
    // Sorting makes the comparison independent of the order in which presetResourceNames lists the
    // symbols.
    auto names = presetResourceNames();
    names.sort (true);

    // ASSERT stops before the loop could index factoryRows past its end.
    ASSERT_EQ (names.size(), (int) std::size (factoryRows));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (names[i], factoryRows[i].symbol);
}

TEST (PresetFactoryData, EveryFileHasTheTablesBytesNameCategoryAndParams)
{
    for (const auto& row : factoryRows)
    {
        // Labels every failure in this iteration with the preset's symbol.
        SCOPED_TRACE (row.symbol);

        int size = 0;
        ASSERT_NE (getNamedPresetResource (row.symbol, size), nullptr);
        EXPECT_EQ (size, row.bytes);

        const auto text = resourceText (row.symbol);
        // Byte-for-byte check of the whole file against the text expectedText builds.
        EXPECT_EQ (text, expectedText (row));

        // Also parses the text as JSON, so the name, category and values are checked as data and
        // not only as text.
        const auto document = juce::JSON::parse (text);
        ASSERT_TRUE (document.isObject());
        EXPECT_EQ (document["name"].toString(), row.name);
        EXPECT_EQ (document["category"].toString(), row.category);

        auto* params = document["params"].getDynamicObject();
        ASSERT_NE (params, nullptr);
        const auto pairs = paramPairs (row);
        // The key count must match the table, so no extra or missing param slips past the per-key
        // loop.
        ASSERT_EQ (params->getProperties().size(), pairs.size());

        for (int i = 0; i < pairs.size(); ++i)
        {
            const auto id = pairs[i].trim().upToFirstOccurrenceOf (" ", false, false);
            const auto value = pairs[i].trim().fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
            // Properties keep file order, so the i-th name must equal the i-th id in the table.
            EXPECT_EQ (params->getProperties().getName (i).toString(), id);
            // EXPECT_DOUBLE_EQ allows a few units of rounding, so values such as 0.35 compare
            // equal after parsing.
            EXPECT_DOUBLE_EQ ((double) params->getProperties().getValueAt (i), value) << id;

            // Each id must be a known row that presets may hold. freeze is also kept out of every
            // factory preset.
            const auto specRow = paramIndex (id);
            ASSERT_GE (specRow, 0) << id;
            EXPECT_FALSE (paramSpecs()[(size_t) specRow].notInPresets) << id;
            EXPECT_NE (id, "freeze");
        }
    }
}

TEST (PresetFactoryData, UnknownSymbolsGiveNothing)
{
    // Lookup is exact: an empty symbol, a missing suffix, a different case and an unlisted number
    // all give nullptr.
    for (const char* symbol : { "", "p01_first_nimbra", "P01_FIRST_NIMBRA_JSON", "p31_missing_json" })
    {
        // Starting at -1 shows that a miss writes 0 into size rather than leaving it untouched.
        int size = -1;
        EXPECT_EQ (getNamedPresetResource (symbol, size), nullptr) << symbol;
        EXPECT_EQ (size, 0) << symbol;
    }

    int size = -1;
    // A null symbol is treated as a miss as well, again setting size to 0.
    EXPECT_EQ (getNamedPresetResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
