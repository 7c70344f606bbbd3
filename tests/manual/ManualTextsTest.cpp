// The embedded English and Spanish manuals: their outline, and the same structure in both.
#include "EmbeddedResources.h"
#include "Markdown.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace zm = zr::manual;

namespace
{
// The whole file decoded as UTF-8, using the size findResource gives for it.
juce::String embeddedText (const char* fileName)
{
    const auto file = zm::findResource (fileName);
    return juce::String::fromUTF8 (file.data, file.size);
}

// A block's runs joined with their styles dropped, which is how headings are compared with titles.
juce::String plainText (const zm::Block& block)
{
    juce::String text;

    for (const auto& run : block.runs)
        text << run.text;

    return text;
}

/** A heading with the pictures, tables and quotes that follow it up to the next heading. */
struct Section
{
    // 1 to 3, taken from the heading kind.
    int level = 0;
    juce::String title;
    // Picture file names in the order they appear.
    juce::StringArray pictures;
    int tables = 0;
    int quotes = 0;
};

// Each heading opens a section, and the blocks after it are counted into that section until the
// next heading. Paragraphs, bullets and numbered items are not counted. A block before the first
// heading is reported as a failure and then skipped.
std::vector<Section> sectionsOf (const std::vector<zm::Block>& blocks)
{
    std::vector<Section> sections;

    for (const auto& block : blocks)
    {
        // The level is (int) block.kind + 1, so this depends on h1, h2 and h3 being the first
        // three values of BlockKind: h1 gives 1.
        if (zm::isHeading (block.kind))
            sections.push_back ({ (int) block.kind + 1, plainText (block), {}, 0, 0 });
        else if (sections.empty())
            ADD_FAILURE() << "content before the first heading";
        else if (block.kind == zm::BlockKind::image)
            sections.back().pictures.add (block.image);
        else if (block.kind == zm::BlockKind::table)
            ++sections.back().tables;
        else if (block.kind == zm::BlockKind::quote)
            ++sections.back().quotes;
    }

    return sections;
}

// The English outline; "es" holds the Spanish title where it differs from the English one.
struct ExpectedSection
{
    int level;
    const char* en;
    // Null where the Spanish title is not checked; the English title still names the row in
    // failure messages.
    const char* es;
    // Space-separated in order of appearance, to match Section pictures joined by " ".
    const char* pictures;
    int tables;
    int quotes;
};

// Its counts agree with CountsOfEveryConstruct: 20 level-2 headings, 32 level-3 headings, 13
// pictures, 13 tables and 6 quotes.
const ExpectedSection outline[] = {
    { 1, "Nimbra user manual", "Manual de Nimbra", "", 0, 0 },
    { 2, "What Nimbra is", "Qu\xc3\xa9 es Nimbra", "", 0, 0 },
    { 2, "Granular processing in plain words", "El procesamiento granular en pocas palabras", "", 0, 0 },
    { 2, "Installing", "Instalaci\xc3\xb3n", "", 0, 1 },
    { 2, "Loading it in a DAW", "C\xc3\xb3mo cargarlo en un DAW", "", 0, 0 },
    { 3, "Sending MIDI to Nimbra", nullptr, "", 0, 0 },
    { 3, "The standalone app", nullptr, "", 0, 1 },
    { 2, "First sound", "Primer sonido", "", 0, 1 },
    { 2, "The interface at a glance", "La interfaz de un vistazo", "topbar.jpg manual.jpg", 0, 0 },
    { 2, "The Simple page", "La p\xc3\xa1gina Simple", "simple.jpg", 0, 0 },
    { 3, "Reading the flock view", nullptr, "flock.jpg flock-octaves.jpg", 0, 0 },
    { 3, "Shape the cloud", "Shape the cloud", "cloud.jpg", 0, 0 },
    { 3, "The small knobs", nullptr, "smallknobs.jpg tapescatter.jpg", 0, 0 },
    { 2, "The Advanced page", "La p\xc3\xa1gina Advanced", "advanced.jpg", 0, 0 },
    { 3, "Grains", "Grains", "adv-grains-time.jpg", 1, 0 },
    { 3, "Time", "Time", "", 1, 0 },
    { 3, "Pitch", "Pitch", "adv-pitch-env.jpg", 1, 0 },
    { 3, "Envelope and stereo", "Envelope and stereo", "", 1, 0 },
    { 3, "Tone and level", "Tone and level", "adv-tone-lfo1.jpg", 1, 0 },
    { 3, "LFO 1 and LFO 2", nullptr, "adv-lfo2-effects.jpg", 1, 0 },
    { 3, "Effects and MIDI", "Effects and MIDI", "", 1, 0 },
    { 2, "Freeze, Scan and time-stretch", "Freeze, Scan y estiramiento del tiempo", "", 0, 0 },
    { 3, "Scan and time-stretch", nullptr, "", 1, 1 },
    { 2, "Feedback and Shimmer", "Feedback y Shimmer", "", 0, 0 },
    { 3, "The rising shimmer", nullptr, "", 0, 0 },
    { 2, "Sync and rhythm", "Sync y ritmo", "", 0, 0 },
    { 2, "Pitch and scales", "Altura y escalas", "", 1, 0 },
    { 2, "Modulation with the LFOs", "Modulaci\xc3\xb3n con los LFO", "", 1, 0 },
    { 2, "Delay and reverb", "Delay y reverb", "", 0, 1 },
    { 2, "MIDI modes and the sustain pedal", "Modos MIDI y pedal de sustain", "", 0, 0 },
    { 3, "Pitch", "Pitch", "", 0, 0 },
    { 3, "Gate", "Gate", "", 0, 1 },
    { 3, "The sustain pedal", nullptr, "", 0, 0 },
    { 2, "Presets", "Presets", "", 1, 0 },
    { 2, "Recipes", "Recetas", "", 0, 0 },
    { 3, "Vocal cloud", nullptr, "", 0, 0 },
    { 3, "Shimmer pad from a guitar", nullptr, "", 0, 0 },
    { 3, "Time-stretch a chord with Freeze and Scan", nullptr, "", 0, 0 },
    { 3, "Rhythmic stutter on drums", nullptr, "", 0, 0 },
    { 3, "Chords of grains with MIDI Pitch mode", nullptr, "", 0, 0 },
    { 3, "Ducked ambience on a return", nullptr, "", 0, 0 },
    { 3, "Lo-fi glitch", nullptr, "", 0, 0 },
    { 3, "Octave shower", nullptr, "", 0, 0 },
    { 3, "Frozen drone with the sustain pedal", nullptr, "", 0, 0 },
    { 2, "Tips", "Consejos", "", 0, 0 },
    { 2, "Troubleshooting", "Problemas y soluciones", "", 0, 0 },
    { 3, "No grains, or no sound", nullptr, "", 0, 0 },
    { 3, "Freeze gives silence or holes", nullptr, "", 0, 0 },
    { 3, "The sound keeps going, or builds up", nullptr, "", 0, 0 },
    { 3, "Clicks", nullptr, "", 0, 0 },
    { 3, "High CPU", nullptr, "", 0, 0 },
    { 3, "Sync or MIDI do not respond", nullptr, "", 0, 0 },
    { 2, "Specifications", "Especificaciones", "", 2, 0 },
};

void expectOutline (const char* fileName, bool spanish)
{
    const auto sections = sectionsOf (zm::parseMarkdown (embeddedText (fileName)));
    // ASSERT returns from this helper only, and it stops the loop below from reading past either
    // array when the counts differ.
    ASSERT_EQ (sections.size(), std::size (outline)) << fileName;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& expected = outline[i];
        const auto& section = sections[i];
        const auto* title = spanish ? expected.es : expected.en;

        EXPECT_EQ (section.level, expected.level) << fileName << ": " << expected.en;

        if (title != nullptr)
        {
            // The titles are written as UTF-8 bytes, so fromUTF8 turns them into Strings before
            // they are compared.
            EXPECT_EQ (section.title, juce::String::fromUTF8 (title)) << fileName << ": " << expected.en;
        }

        EXPECT_EQ (section.pictures.joinIntoString (" "), expected.pictures) << fileName << ": " << expected.en;
        EXPECT_EQ (section.tables, expected.tables) << fileName << ": " << expected.en;
        EXPECT_EQ (section.quotes, expected.quotes) << fileName << ": " << expected.en;
    }
}

/** The kind of each line, with what must match between the languages: heading level, item number,
    picture path, cell count. */
juce::StringArray lineStructure (const juce::String& text)
{
    // Each line is parsed on its own, so the two files must break lines in the same places, not
    // just hold the same blocks.
    juce::StringArray structure;
    juce::StringArray lines;
    lines.addLines (text);

    for (const auto& line : lines)
    {
        const auto blocks = zm::parseMarkdown (line);

        // A table row is checked before parsing and recorded by its count of '|' characters, so "|
        // a | b |" gives "table 3".
        if (line.startsWithChar ('|'))
            structure.add ("table " + juce::String (line.retainCharacters ("|").length()));
        else if (blocks.empty())
            structure.add ("blank");
        else if (blocks[0].kind == zm::BlockKind::image)
            structure.add ("picture " + line.fromFirstOccurrenceOf ("](", false, false));
        else if (blocks[0].kind == zm::BlockKind::numbered)
            structure.add ("numbered " + juce::String (blocks[0].number));
        else
            structure.add ("kind " + juce::String ((int) blocks[0].kind));
    }

    return structure;
}

TEST (ManualTexts, EnglishFollowsTheOutline)
{
    expectOutline ("en.md", false);
}

TEST (ManualTexts, SpanishFollowsTheOutline)
{
    expectOutline ("es.md", true);
}

TEST (ManualTexts, BothLanguagesHaveTheSameStructureLineForLine)
{
    const auto english = lineStructure (embeddedText ("en.md"));
    const auto spanish = lineStructure (embeddedText ("es.md"));
    ASSERT_EQ (english.size(), spanish.size());

    // Stops at the first difference and reports it as a line number counted from 1.
    for (int i = 0; i < english.size(); ++i)
        ASSERT_EQ (english[i], spanish[i]) << "line " << i + 1;
}

TEST (ManualTexts, CountsOfEveryConstruct)
{
    for (const auto* fileName : { "en.md", "es.md" })
    {
        // std::map value-initialises missing kinds to 0, so a construct that never appears fails
        // as a count of zero.
        std::map<zm::BlockKind, int> counts;

        for (const auto& block : zm::parseMarkdown (embeddedText (fileName)))
            ++counts[block.kind];

        EXPECT_EQ (counts[zm::BlockKind::h1], 1) << fileName;
        EXPECT_EQ (counts[zm::BlockKind::h2], 20) << fileName;
        EXPECT_EQ (counts[zm::BlockKind::h3], 32) << fileName;
        EXPECT_EQ (counts[zm::BlockKind::image], 13) << fileName;
        EXPECT_EQ (counts[zm::BlockKind::table], 13) << fileName;
        EXPECT_EQ (counts[zm::BlockKind::quote], 6) << fileName;
        EXPECT_GT (counts[zm::BlockKind::bullet], 0) << fileName;
        EXPECT_GT (counts[zm::BlockKind::numbered], 0) << fileName;
    }
}

TEST (ManualTexts, AdvancedPanelTablesListControlRangeAndDefault)
{
    const auto blocks = zm::parseMarkdown (embeddedText ("en.md"));
    const std::set<juce::String> panels { "Grains", "Time", "Pitch", "Envelope and stereo", "Tone and level",
                                          "LFO 1 and LFO 2", "Effects and MIDI" };
    juce::String heading;
    bool inAdvancedPage = false;
    int tables = 0;

    for (const auto& block : blocks)
    {
        // Set again at each level-2 heading and kept through the headings under it, so the later
        // "Pitch" under MIDI modes does not count as the panel.
        if (block.kind == zm::BlockKind::h2)
            inAdvancedPage = plainText (block) == "The Advanced page";

        // Headings of any level update this, so a table is counted under the panel heading nearest
        // above it.
        if (zm::isHeading (block.kind))
            heading = plainText (block);

        if (block.kind == zm::BlockKind::table && inAdvancedPage && panels.count (heading) > 0)
        {
            ++tables;
            ASSERT_FALSE (block.rows.empty()) << heading;
            // The header row must read exactly Control, Range, Default, and at least one data row
            // must follow it.
            EXPECT_EQ (block.rows[0], (std::vector<juce::String> { "Control", "Range", "Default" })) << heading;
            EXPECT_GT (block.rows.size(), 1u) << heading;
        }
    }

    // One table for each of the seven panels.
    EXPECT_EQ (tables, 7);
}

TEST (ManualTexts, StayWithinTheSubset)
{
    for (const auto* fileName : { "en.md", "es.md" })
    {
        const auto text = embeddedText (fileName);
        juce::StringArray lines;
        lines.addLines (text);

        // Neither file may contain carriage returns or tabs.
        EXPECT_FALSE (text.containsAnyOf ("\r\t")) << fileName;

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const auto where = juce::String (fileName) + " line " + juce::String (i + 1);

            // A leading space, a fourth-level heading or an HTML link or line break is not allowed
            // in either text.
            EXPECT_FALSE (line.startsWithChar (' ')) << where;
            EXPECT_FALSE (line.startsWith ("####")) << where;
            EXPECT_FALSE (line.containsIgnoreCase ("<a ") || line.containsIgnoreCase ("<br")) << where;

            if (line.startsWith ("!["))
            {
                // Each picture line must take the whole "![caption](img/name.jpg)" form.
                EXPECT_TRUE (line.matchesWildcard ("![*](img/*.jpg)", false)) << where;
            }
        }
    }

    const auto english = zm::findResource ("en.md");

    // Only the English text is held to plain ASCII; the Spanish one carries accented letters.
    // Where char is signed, any byte above 127 reads as negative and fails here.
    for (int i = 0; i < english.size; ++i)
        ASSERT_GE (english.data[i], 0) << "en.md is not plain ASCII at byte " << i;
}
} // namespace
