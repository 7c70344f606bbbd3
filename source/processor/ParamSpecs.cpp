/*
 * Builds the parameter table once and finds rows in it by ID. The helpers `continuous` and
 * `choice` fill a ParamSpec in its member order (id, name, steps, min, max, default, choices,
 * unit, skew, notInPresets, help), and `appendLfoRows` adds the same five rows for each LFO.
 * `buildParamSpecs` lists all 48 rows in the order the processor reads its raw values, and
 * `paramSpecs` keeps the one copy that every later caller shares. Voices is the one row written
 * out in full, and the only one with notInPresets set; its steps of 121 count the whole values
 * from 8 to 128.
 */
#include "ParamSpecs.h"

namespace
{
// Eleven divisions, so each choice row built from this string runs from index 0 to 10, with 0
// (Off) as its default; the engine receives the rounded index, so the order here decides what each
// stored value selects.
const char* const divisionChoices = "Off|1 bar|1/2|1/4|1/8|1/16|1/32|1/4 T|1/8 T|1/4 D|1/8 D";

// A continuous row has steps 0, no choice names, and is part of presets. The unit also picks the
// value text in formatParamValue: a unit it does not test for gets two decimals below 10 and one
// decimal above.
ParamSpec continuous (const juce::String& id, const juce::String& name, float min, float max,
                      float defaultValue, float skew, const char* unit, const char* help)
{
    return { id, name, 0, min, max, defaultValue, {}, unit, skew, false, help };
}

// Choice rows range over the choice indices and default to the first choice.
ParamSpec choice (const juce::String& id, const juce::String& name, const juce::String& choices, const char* help)
{
    // Counts the names between '|' separators: "Off|On" gives 2, so that row runs from 0 to 1.
    const auto count = juce::StringArray::fromTokens (choices, "|", "").size();
    // Default index 0 and a linear skew; the choice count goes into steps.
    return { id, name, count, 0.0f, (float) (count - 1), 0.0f, choices, {}, 1.0f, false, help };
}

// Ten targets with Off at index 0; applyParameters hands the engine the rounded index, so
// inserting or reordering names changes what every stored target value selects.
juce::String lfoTargetChoices()
{
    juce::StringArray names { "Off", "Position", "Spray", "Size", "Density",
                              "Pitch", "Pan", "Tone", "Mix", "Feedback" };
    return names.joinIntoString ("|");
}

// The two LFOs are alike but for their default rate.
void appendLfoRows (std::vector<ParamSpec>& rows, int n)
{
    // IDs come out as "lfo1_rate" to "lfo2_amount"; makeParamIndices builds the same prefix to
    // find them, so the two must change together.
    const auto id = "lfo" + juce::String (n) + "_";
    const auto name = "LFO " + juce::String (n) + " ";

    // LFO 1 defaults to 0.15 Hz and LFO 2 to 0.4 Hz; the minimum below 1 Hz makes formatParamValue
    // show these rates through rateText rather than as frequencies.
    rows.push_back (continuous (id + "rate", name + "Rate", 0.01f, 20.0f, n == 1 ? 0.15f : 0.4f, 0.3f, " Hz",
                                "speed of the modulator"));
    rows.push_back (choice (id + "sync", name + "Sync", divisionChoices, "locks the modulator to the host tempo"));
    rows.push_back (choice (id + "shape", name + "Shape", "Sine|Triangle|Ramp|Drift|Step",
                            "sine, triangle, falling ramp, smooth random drift or random steps"));
    rows.push_back (choice (id + "target", name + "Target", lfoTargetChoices(), "what the modulator moves"));
    // Amount runs from -1 to 1 with no unit, so its text is a signed percentage: 0.25 reads "+25
    // %".
    rows.push_back (continuous (id + "amount", name + "Amount", -1.0f, 1.0f, 0.0f, 1.0f, "",
                                "how much, and in which direction"));
}
} // namespace

// Eight scale names with Free at index 0, also declared in the header for use outside this file.
juce::String scaleChoices()
{
    juce::StringArray names { "Free", "Semitones", "Octaves", "Fifths",
                              "Major", "Minor", "Pentatonic", "Whole tone" };
    return names.joinIntoString ("|");
}

std::vector<ParamSpec> buildParamSpecs()
{
    std::vector<ParamSpec> rows;
    // Matches the 48 rows appended below, so the vector does not reallocate while it is built.
    rows.reserve (48);

    // The first row in host order; values from 1000 ms up read in seconds, so 1500 reads "1.50 s".
    rows.push_back (continuous ("size", "Size", 5.0f, 2000.0f, 120.0f, 0.3f, " ms",
                                "length of each grain: short grains buzz and glitch, long ones blur into a cloud"));
    rows.push_back (continuous ("size_rand", "Size Random", 0.0f, 1.0f, 0.2f, 1.0f, "",
                                "each grain gets a random length around Size (up to an octave longer or shorter)"));
    rows.push_back (continuous ("density", "Density", 0.5f, 200.0f, 16.0f, 0.3f, " /s",
                                "grains per second"));
    rows.push_back (continuous ("density_rand", "Randomness", 0.0f, 1.0f, 0.5f, 1.0f, "",
                                "0: grains evenly spaced, like a pulse; 1: random spacing, like rain"));
    rows.push_back (choice ("sync", "Sync", divisionChoices,
                            "grains on the host's grid instead of Density (the free clock runs when the host is stopped)"));
    rows.push_back (continuous ("chance", "Chance", 0.0f, 1.0f, 1.0f, 1.0f, "",
                                "with Sync on: the probability that each step plays a grain"));

    // The one integer row: steps counts the values from min to max.
    rows.push_back ({ "voices", "Voices", 121, 8.0f, 128.0f, 64.0f, {}, {}, 1.0f, true,
                      "maximum grains at once (lower it to save CPU)" });

    rows.push_back (continuous ("buffer", "Buffer", 0.5f, 16.0f, 8.0f, 0.5f, " s",
                                "how much recent audio is kept to take grains from"));
    // A two-choice row; applyParameters treats any value above 0.5 as On.
    rows.push_back (choice ("freeze", "Freeze", "Off|On",
                            "stop recording: the grains keep playing what is in the buffer (sustain pedal too)"));
    rows.push_back (continuous ("position", "Position", 0.0f, 16.0f, 0.3f, 0.5f, " s",
                                "how far back in the buffer grains start: 0 is what just came in"));
    rows.push_back (continuous ("spray", "Spray", 0.0f, 8.0f, 0.2f, 0.5f, " s",
                                "random spread around Position: higher scatters grains across time"));
    // The range is symmetric around 0, and the " x" unit prints as signed text with two decimals:
    // 0.1 reads "+0.10 x".
    rows.push_back (continuous ("scan", "Scan", -2.0f, 2.0f, 0.0f, 1.0f, " x",
                                "moves Position on its own: with Freeze, 0.1 stretches the frozen audio ten times, "
                                "negative plays it backwards"));
    rows.push_back (continuous ("pitch", "Pitch", -24.0f, 24.0f, 0.0f, 1.0f, " st",
                                "transposition of every grain in semitones"));
    rows.push_back (continuous ("fine", "Fine", -100.0f, 100.0f, 0.0f, 1.0f, " cents",
                                "fine tuning"));
    rows.push_back (continuous ("pitch_rand", "Pitch Random", 0.0f, 24.0f, 0.0f, 1.0f, " st",
                                "random transposition per grain, up or down by up to this much"));
    // Takes its names from scaleChoices, so its range is 0 to 7.
    rows.push_back (choice ("quant", "Pitch Scale", scaleChoices(),
                            "snaps Pitch Random to intervals: octaves, fifths, a major or minor chord, a scale"));
    rows.push_back (continuous ("shimmer", "Shimmer", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "chance that a grain plays an octave higher (with Feedback: the classic rising shimmer)"));
    rows.push_back (continuous ("sub", "Sub Octave", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "chance that a grain plays an octave lower"));
    rows.push_back (continuous ("reverse", "Reverse", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "chance that a grain plays backwards"));
    rows.push_back (continuous ("shape", "Shape", 0.0f, 1.0f, 0.6f, 1.0f, "",
                                "grain envelope: 0 almost square (clicky, rhythmic), 1 a soft bell (smooth clouds)"));
    rows.push_back (continuous ("skew", "Skew", -1.0f, 1.0f, 0.0f, 1.0f, "",
                                "moves the envelope peak: negative for plucks, positive for reversed swells"));
    rows.push_back (continuous ("pan", "Pan Spread", 0.0f, 1.0f, 0.5f, 1.0f, "",
                                "how far grains spread across the stereo field"));
    rows.push_back (continuous ("width", "Width", 0.0f, 2.0f, 1.0f, 1.0f, "",
                                "stereo width of what each grain reads: 0 mono, 1 as recorded, 2 wider"));
    // Both cut filters start at 20 Hz or more, so their values read as Hz and then kHz, unlike the
    // LFO rates.
    rows.push_back (continuous ("low_cut", "Low Cut", 20.0f, 2000.0f, 20.0f, 0.3f, " Hz",
                                "removes lows from the grains"));
    rows.push_back (continuous ("high_cut", "High Cut", 500.0f, 20000.0f, 20000.0f, 0.3f, " Hz",
                                "removes highs from the grains"));
    rows.push_back (continuous ("feedback", "Feedback", 0.0f, 0.97f, 0.0f, 1.0f, "",
                                "sends the grains back into the buffer: textures that build on themselves"));
    rows.push_back (continuous ("mix", "Mix", 0.0f, 1.0f, 0.5f, 1.0f, "",
                                "balance between the dry input and the grains"));
    rows.push_back (continuous ("in_gain", "Input", -24.0f, 24.0f, 0.0f, 1.0f, " dB",
                                "input level (both the dry signal and what goes into the buffer)"));
    rows.push_back (continuous ("out_gain", "Output", -24.0f, 12.0f, 0.0f, 1.0f, " dB",
                                "output level"));
    rows.push_back (continuous ("duck", "Ducking", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "lowers the grains while the input is loud, so the cloud blooms in the gaps"));

    // The LFO rows sit between Ducking and the delay rows, 31st to 40th in host order.
    appendLfoRows (rows, 1);
    appendLfoRows (rows, 2);

    rows.push_back (choice ("delay_sync", "Delay Sync", divisionChoices,
                            "delay time in notes of the host tempo (Off: Delay Time in seconds)"));
    rows.push_back (continuous ("delay_time", "Delay Time", 0.02f, 2.0f, 0.35f, 0.5f, " s",
                                "delay time when Delay Sync is off"));
    rows.push_back (continuous ("delay_fb", "Delay Feedback", 0.0f, 0.95f, 0.35f, 1.0f, "",
                                "repeats"));
    rows.push_back (continuous ("delay_mix", "Delay Mix", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "amount of delay on the grains"));
    rows.push_back (continuous ("rev_size", "Reverb Size", 0.0f, 1.0f, 0.6f, 1.0f, "",
                                "length of the reverb"));
    rows.push_back (continuous ("rev_damp", "Reverb Damping", 0.0f, 1.0f, 0.4f, 1.0f, "",
                                "darker reverb tail"));
    rows.push_back (continuous ("rev_mix", "Reverb Mix", 0.0f, 1.0f, 0.0f, 1.0f, "",
                                "amount of reverb on the grains"));
    // The 48th and last row; its three choices reach the engine as indices 0 to 2.
    rows.push_back (choice ("midi_mode", "MIDI Mode", "Off|Pitch|Gate",
                            "Pitch: the notes you play set the grains' pitch (chords of grains); "
                            "Gate: grains only while a note is held"));
    return rows;
}

const std::vector<ParamSpec>& paramSpecs()
{
    // A function-local static is built by the first call, once even when threads race, so it is
    // also ready for other files' static initialisers such as ParameterHandOver's cached indices.
    static const std::vector<ParamSpec> table = buildParamSpecs();
    return table;
}

// A linear scan with exact comparison; -1 when no row has the ID.
int paramIndex (const juce::String& id)
{
    const auto& specs = paramSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].id == id)
            return (int) i;
    return -1;
}

// Converts and delegates, so a literal ID and a juce::String ID find the same row.
int paramIndex (const char* id)
{
    return paramIndex (juce::String (id));
}
