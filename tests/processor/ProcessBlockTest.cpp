/*
 * Tests the processor's host-facing behaviour through ProcessorHarness. It covers which bus
 * layouts are accepted, how input channels reach the engine and fold into a mono output, and
 * sample-accurate MIDI for notes, the pedal and the reset controllers. It also covers the meters
 * and their decay per block, bypass releasing held notes once, and blocks that arrive unprepared,
 * after extreme prepares or longer than announced. Most tests set parameters, prepare, feed blocks
 * through host.process, then read engine fields directly.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

// leftIn ignores its channel and acts as a mono source; twoChannels gives each channel its own
// shape, so routing can be seen in the output.
float leftIn (int, int i) { return 0.5f * std::sin ((float) i * 0.05f); }
float twoChannels (int channel, int i) { return channel == 0 ? 0.5f * std::sin ((float) i * 0.05f) : 0.3f * std::cos ((float) i * 0.07f); }

TEST (ProcessorBasics, AnswersTheHostAsAGranularEffect)
{
    NimbraProcessor processor;
    EXPECT_EQ (processor.getName(), "Nimbra");
    // The host is told of a 20-second tail after input stops.
    EXPECT_EQ (processor.getTailLengthSeconds(), 20.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.presetName.get(), "Init");

    EXPECT_EQ (processor.getNumPrograms(), (int) processor.presets().size());
    EXPECT_EQ (processor.currentProgram.load(), 0);
    // currentProgram is 0, but Init matches no program's name, so the host sees noHostProgram.
    EXPECT_EQ (processor.getCurrentProgram(), NimbraProcessor::noHostProgram); // "Init" is no program
    for (const int index : { -1, 99999 })
        EXPECT_EQ (processor.getProgramName (index), "Init") << index;
}

TEST (ProcessorBuses, AcceptsMonoOrStereoOnEachSideOnly)
{
    const struct
    {
        Set input, output;
        bool supported;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::quadraphonic(), false },
    };

    // One processor serves all rows: checkBusesLayoutSupported only judges the layout it is given
    // and does not apply it.
    NimbraProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

// With the mix fully dry the output is exactly what the engine was given, so each pairing shows
// which input reaches which engine channel and how a mono output folds them.
TEST (ProcessorBuses, EveryPairingFeedsBothEngineChannels)
{
    const struct
    {
        Set input, output;
        float (*expectedLeft) (int);
        // Captureless lambdas convert to these pointers; a null expectedRight means a mono output
        // with no second channel.
        float (*expectedRight) (int);
    } cases[] = {
        { Set::mono(), Set::stereo(), [] (int i) { return leftIn (0, i); }, [] (int i) { return leftIn (0, i); } },
        { Set::stereo(), Set::stereo(), [] (int i) { return twoChannels (0, i); }, [] (int i) { return twoChannels (1, i); } },
        { Set::mono(), Set::mono(), [] (int i) { return leftIn (0, i); }, nullptr },
        { Set::stereo(), Set::mono(), [] (int i) { return (twoChannels (0, i) + twoChannels (1, i)) * 0.5f; }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getDescription() + " -> " + c.output.getDescription());
        ProcessorHarness host (false);
        ASSERT_TRUE (host.setLayout (c.input, c.output));
        // A mix of 0 makes the output exactly the dry signal the engine received.
        host.set ("mix", 0.0f);
        host.processor->prepareToPlay (ProcessorHarness::rate, 256);

        for (int block = 0; block < 3; ++block)
        {
            // A mono input takes only channel 0 of twoChannels, which is why the mono rows expect
            // leftIn.
            host.process (256, twoChannels);
            float peak = 0.0f;
            for (int i = 0; i < 256; ++i)
            {
                // A stereo input folded to mono expects the mean, (L + R) * 0.5, on the one output
                // channel.
                ASSERT_FLOAT_EQ (host.buffer.getSample (0, i), c.expectedLeft (i)) << i;
                peak = std::max (peak, std::abs (c.expectedLeft (i)));
                if (c.expectedRight != nullptr)
                {
                    ASSERT_FLOAT_EQ (host.buffer.getSample (1, i), c.expectedRight (i)) << i;
                    peak = std::max (peak, std::abs (c.expectedRight (i)));
                }
            }
            // Every block repeats the same signal, so the previous peak decayed by 0.9 never
            // exceeds the new one, and the meter equals this block's peak exactly.
            EXPECT_FLOAT_EQ (host.processor->outputLevel, peak);
        }
    }
}

TEST (ProcessBlock, EmptyBlockChangesNothing)
{
    ProcessorHarness host;
    host.process (256, twoChannels);
    // A bypassed block is run first, so the empty block that follows must not disturb that state.
    host.processor->processBlockBypassed (host.buffer, host.midi);
    // Setting the held count directly shows whether a zero-length block touches the notes.
    host.processor->engine.heldCount = 3;

    const float in = host.processor->inputLevel, out = host.processor->outputLevel, load = host.processor->cpuLoad;
    host.noteOn (0, 60);
    // A zero-sample block leaves its MIDI unread, and the meters and load keep their exact values.
    host.process (0);

    EXPECT_EQ (host.midi.getNumEvents(), 1);
    EXPECT_EQ (host.heldCount(), 3);
    EXPECT_EQ (host.processor->inputLevel, in);
    EXPECT_EQ (host.processor->outputLevel, out);
    EXPECT_EQ (host.processor->cpuLoad, load);

    // Still marked bypassed: a second bypassed block leaves the notes alone.
    host.processor->processBlockBypassed (host.buffer, host.midi);
    // The empty block did not count as processed, so the one-time release on bypass does not fire
    // again.
    EXPECT_EQ (host.heldCount(), 3);
}

/** Gate mode, dry signal muted and a steady input recorded, but no grain yet: the output stays
    silent (the tone filters may settle on a residue far below hearing) until a held note lets the
    first grain start. */
class GatedHost : public testing::Test
{
protected:
    GatedHost()
    {
        // midi_mode 2, a full wet mix and no spray, then 100 blocks of steady input to fill the
        // recording before any note.
        host.set ("midi_mode", 2.0f);
        host.set ("mix", 1.0f);
        host.set ("spray", 0.0f);
        host.processor->prepareToPlay (ProcessorHarness::rate, ProcessorHarness::blockSize);
        for (int i = 0; i < 100; ++i)
            block();
    }

    // Every sample of every channel is 0.5.
    void block() { host.process (ProcessorHarness::blockSize, [] (int, int) { return 0.5f; }); }

    /** Index of the first sample that is not silent, or the block length. */
    int firstSound() const
    {
        // The threshold sits far below hearing, so a filter residue counts as silence while a real
        // grain does not.
        constexpr float silence = 1.0e-12f;
        for (int i = 0; i < host.buffer.getNumSamples(); ++i)
            if (std::abs (host.buffer.getSample (0, i)) > silence || std::abs (host.buffer.getSample (1, i)) > silence)
                return i;
        return host.buffer.getNumSamples();
    }

    ProcessorHarness host;
};

TEST_F (GatedHost, NoteActsExactlyWhereItFallsInTheBlock)
{
    constexpr int n = ProcessorHarness::blockSize;
    // First confirms silence and no active grains, so any sound below comes from the note.
    ASSERT_EQ (firstSound(), n);
    ASSERT_EQ (host.processor->engine.activeGrains, 0);

    // The list includes positions at and past the block end. Such a note is still consumed and
    // held, but no sound may come before the block ends.
    for (const int at : { 0, 1, 300, n - 1, n, n + 5 })
    {
        SCOPED_TRACE (at);
        host.noteOn (at, 60);
        block();
        const int heard = firstSound();
        EXPECT_GE (heard, std::min (at, n));
        // Where there is room, the first grain must start within 64 samples of the note; for a
        // note at 300, sound must first appear between 300 and 363.
        if (at + 64 <= n)
        {
            EXPECT_LT (heard, at + 64);
        }
        EXPECT_EQ (host.heldCount(), 1);
        EXPECT_TRUE (host.midi.isEmpty());

        // Controller 123 clears the notes; 400 blocks then let every tail end before the next
        // position.
        host.controller (0, 123, 0);
        for (int i = 0; i < 400; ++i) // until every grain and the filters' tails have ended
            block();
        ASSERT_EQ (firstSound(), n);
    }
}

TEST_F (GatedHost, EventsAtOneSampleAllActBeforeItsAudio)
{
    // A note-on and note-off at the same sample both apply before that sample's audio, so no grain
    // starts and nothing stays held.
    host.noteOn (300, 60);
    host.noteOff (300, 60);
    block();
    EXPECT_EQ (firstSound(), ProcessorHarness::blockSize);
    EXPECT_EQ (host.heldCount(), 0);
}

TEST (ProcessBlockMidi, HoldsSixteenNotesAndGateStillTriggers)
{
    const struct
    {
        float midiMode, sync;
        bool triggers;
    } cases[] = { { 2.0f, 0.0f, true }, { 1.0f, 0.0f, false }, { 2.0f, 3.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.midiMode << " sync " << c.sync);
        ProcessorHarness host;
        host.set ("midi_mode", c.midiMode);
        host.set ("sync", c.sync);
        // Notes 40 to 55 fill the 16 held slots.
        for (int note = 40; note < 56; ++note)
            host.noteOn (0, note);
        host.process (64);
        ASSERT_EQ (host.heldCount(), 16);

        // The sentinel 1234 makes a trigger visible as a reset to 0.
        host.processor->engine.samplesToNextGrain = 1234.0;
        host.noteOn (64, 90); // after the block's audio: nothing runs the scheduler before we look
        host.process (64);
        // A 17th note is not added: the list keeps the first 16 in their order.
        EXPECT_EQ (host.heldCount(), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (host.processor->engine.heldNotes[(size_t) i].note, 40 + i);
        // Even with a full list, a note in gate mode without sync still resets the scheduler.
        EXPECT_EQ (host.processor->engine.samplesToNextGrain == 0.0, c.triggers);
    }
}

TEST (ProcessBlockMidi, RetriggerMovesTheNoteToTheEndWithItsNewVelocity)
{
    ProcessorHarness host;
    host.noteOn (0, 60, 100);
    host.noteOn (0, 62, 90);
    host.noteOn (0, 64, 80);
    // Note 60 again at sample 10 with velocity 127: it moves to the end instead of taking a new
    // slot.
    host.noteOn (10, 60, 127);
    host.process (64);

    const auto& held = host.processor->engine.heldNotes;
    ASSERT_EQ (host.heldCount(), 3);
    EXPECT_EQ (held[0].note, 62);
    EXPECT_EQ (held[1].note, 64);
    EXPECT_EQ (held[2].note, 60);
    EXPECT_FLOAT_EQ (held[2].velocity, 1.0f);
    // Velocity is scaled by 127: 127 gives 1.0 and 90 gives about 0.709.
    EXPECT_FLOAT_EQ (held[0].velocity, 90.0f / 127.0f);
}

TEST (ProcessBlockMidi, PedalAndResetControllers)
{
    using Events = std::function<void (ProcessorHarness&)>;
    // A pedal value of 64 holds and 63 releases. Controller 121 releases the pedal, while 120 and
    // 123 clear notes but keep it down. A note-off under the pedal still frees its note, velocity
    // 0 is a note-off, channel 16 is accepted, and the other messages leave the state alone.
    const struct
    {
        const char* name;
        Events events;
        int held;
        bool pedal;
    } cases[] = {
        { "pedal at 64 holds", [] (auto& h) { h.controller (0, 64, 64); }, 0, true },
        { "pedal at 63 releases", [] (auto& h) { h.controller (0, 64, 127); h.controller (1, 64, 63); }, 0, false },
        { "121 releases the pedal", [] (auto& h) { h.controller (0, 64, 127); h.controller (1, 121, 0); }, 0, false },
        { "120 clears notes, not the pedal",
          [] (auto& h) { h.noteOn (0, 60); h.noteOn (0, 61); h.controller (0, 64, 127); h.controller (1, 120, 0); }, 0, true },
        { "123 clears notes, not the pedal",
          [] (auto& h) { h.noteOn (0, 60); h.noteOn (0, 61); h.controller (0, 64, 127); h.controller (1, 123, 0); }, 0, true },
        { "note-off under the pedal still releases",
          [] (auto& h) { h.noteOn (0, 60); h.noteOn (0, 61); h.controller (0, 64, 127); h.noteOff (5, 60); }, 1, true },
        { "velocity 0 is a note-off",
          [] (auto& h) { h.noteOn (0, 60); h.midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), 2); }, 0, false },
        { "any channel",
          [] (auto& h) { h.midi.addEvent (juce::MidiMessage::noteOn (16, 70, (juce::uint8) 1), 0); }, 1, false },
        { "other messages ignored",
          [] (auto& h) { h.noteOn (0, 60); h.midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 1);
                         h.controller (1, 1, 127); h.midi.addEvent (juce::MidiMessage::programChange (1, 5), 1);
                         h.midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 1); }, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness host;
        // The case queues its events, then one 64-sample block applies them.
        c.events (host);
        host.process (64);
        EXPECT_EQ (host.heldCount(), c.held);
        EXPECT_EQ (host.processor->engine.sustainHeld, c.pedal);
    }
}

TEST (ProcessBlockMeters, PeaksFollowWhatTheEngineSeesAndHears)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        Set output;
        std::function<float (int, int)> input;
        float inputPeak, outputPeak;
    } cases[] = {
        { "right channel only counts on both meters", Set::stereo(), [] (int c, int) { return c == 1 ? 0.5f : 0.0f; }, 0.5f, 0.5f },
        { "left channel only", Set::stereo(), [] (int c, int) { return c == 0 ? -0.4f : 0.0f; }, 0.4f, 0.4f },
        { "an infinite sample counts as silence", Set::stereo(), [inf] (int, int i) { return i == 7 ? inf : 0.25f; }, 0.25f, 0.25f },
        { "so does a NaN", Set::stereo(), [nan] (int c, int i) { return i == 3 && c == 1 ? nan : 0.125f; }, 0.125f, 0.125f },
        { "mono output meters the mean", Set::mono(), [] (int c, int) { return c == 0 ? 0.5f : 0.1f; }, 0.5f, 0.3f },
    };

    // A non-finite sample is left out of the peak. A mono output meters the mean, (0.5 + 0.1) / 2
    // = 0.3, while the input meter still sees 0.5.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness host (false);
        ASSERT_TRUE (host.setLayout (Set::stereo(), c.output));
        host.set ("mix", 0.0f);
        host.processor->prepareToPlay (ProcessorHarness::rate, 128);

        // One block with signal sets both meters to that block's peak.
        host.process (128, c.input);
        EXPECT_FLOAT_EQ (host.processor->inputLevel, c.inputPeak);
        EXPECT_FLOAT_EQ (host.processor->outputLevel, c.outputPeak);

        for (int block = 1; block <= 3; ++block)
        {
            host.process (128);
            // Each silent 128-sample block multiplies the meters by 0.9; after two blocks, 0.5
            // becomes 0.405.
            const float fall = std::pow (0.9f, (float) block);
            EXPECT_NEAR (host.processor->inputLevel, c.inputPeak * fall, 1.0e-6f);
            EXPECT_NEAR (host.processor->outputLevel, c.outputPeak * fall, 1.0e-6f);
        }
        // CPU load must stay finite and non-negative whatever the input was.
        EXPECT_TRUE (std::isfinite (host.processor->cpuLoad.load()));
        EXPECT_GE (host.processor->cpuLoad, 0.0f);
    }
}

TEST (ProcessBlockBypass, ReleasesNotesOnceAndPassesTheInputThrough)
{
    ProcessorHarness host (false);
    ASSERT_TRUE (host.setLayout (Set::mono(), Set::stereo()));
    host.processor->prepareToPlay (ProcessorHarness::rate, 128);
    auto& engine = host.processor->engine;

    host.noteOn (0, 60);
    host.noteOn (0, 64);
    // Pedal down over two held notes, so bypass has both to release.
    host.controller (0, 64, 127);
    host.process (128);
    ASSERT_EQ (host.heldCount(), 2);
    ASSERT_TRUE (engine.sustainHeld);

    host.buffer.clear();
    for (int i = 0; i < 128; ++i)
    {
        host.buffer.setSample (0, i, leftIn (0, i));
        // Output channel 1 starts at 0.7. After bypass with a mono input, channel 0 carries the
        // input and channel 1 is 0.
        host.buffer.setSample (1, i, 0.7f);
    }
    // The bypassed block drops this new note along with its MIDI, so nothing stays held and the
    // buffer ends empty.
    host.noteOn (3, 61);
    host.processor->processBlockBypassed (host.buffer, host.midi);
    EXPECT_EQ (host.heldCount(), 0);
    EXPECT_FALSE (engine.sustainHeld);
    EXPECT_TRUE (host.midi.isEmpty());
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_EQ (host.buffer.getSample (0, i), leftIn (0, i));
        ASSERT_EQ (host.buffer.getSample (1, i), 0.0f);
    }

    // Later bypassed blocks leave the engine alone; a processed block re-arms the release.
    engine.heldCount = 1;
    engine.sustainHeld = true;
    // A second bypassed block in a row leaves the forced state alone: the release happens once per
    // run of bypassed blocks.
    host.processor->processBlockBypassed (host.buffer, host.midi);
    EXPECT_EQ (host.heldCount(), 1);
    EXPECT_TRUE (engine.sustainHeld);

    // A processed block in between re-arms the release.
    host.process (128);
    host.processor->processBlockBypassed (host.buffer, host.midi);
    EXPECT_EQ (host.heldCount(), 0);
    EXPECT_FALSE (engine.sustainHeld);
}

TEST (ProcessBlockMisuse, ABlockBeforePreparingPreparesForIt)
{
    for (const auto& output : { Set::stereo(), Set::mono() })
    {
        ProcessorHarness host (false);
        ASSERT_TRUE (host.setLayout (Set::stereo(), output));
        // No prepareToPlay comes first: the first block must prepare the engine itself.
        host.noteOn (10, 60);
        host.process (300, twoChannels);

        // The engine's ring buffer was given storage by that first block.
        EXPECT_FALSE (host.processor->engine.ringLeft.empty());
        EXPECT_EQ (host.heldCount(), 1);
        EXPECT_GT (host.processor->inputLevel, 0.0f);
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE (std::isfinite (host.buffer.getSample (0, i)));

        // A later, proper prepare still takes over; so does a block longer than announced.
        host.processor->prepareToPlay (44100.0, 64);
        host.process (64, twoChannels);
        host.process (5000, twoChannels);
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (std::isfinite (host.buffer.getSample (0, i)));
    }
}
} // namespace

namespace
{
TEST (ProcessBlockMisuse, ExtremePreparesAreBoundedAndLongBlocksRunInPieces)
{
    // 70000 samples exceeds the longest span the engine is ever prepared for, so the block must
    // run in pieces.
    constexpr int longBlock = 70000; // beyond the longest block the engine is ever prepared for
    const struct
    {
        double rate;
        int block;
        float engineRate;
    } cases[] = {
        { 1.4e8, std::numeric_limits<int>::max(), 768000.0f },
        { 100.0, 1, 8000.0f },
        { 0.0, -5, 48000.0f },
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<int>::min(), 48000.0f },
        { std::numeric_limits<double>::infinity(), 64, 48000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.block);
        ProcessorHarness host (false);
        host.set ("density", 200.0f);
        host.processor->prepareToPlay (c.rate, c.block);
        EXPECT_EQ (host.processor->engine.sampleRate, c.engineRate);
        // The wet buffers stay within twice longestPreparedSpan, even when INT_MAX samples were
        // announced.
        EXPECT_LE (host.processor->engine.wetLeft.size(), (size_t) nimbra::GrainEngine::longestPreparedSpan * 2);

        // A note 1000 samples before the end of the long block must still be found and held.
        host.noteOn (longBlock - 1000, 60);
        host.process (longBlock, twoChannels);
        EXPECT_EQ (host.heldCount(), 1);
        EXPECT_GT (host.processor->inputLevel, 0.0f);
        // Every sample on both channels must be finite, whatever the rate and block size.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < longBlock; ++i)
                ASSERT_TRUE (std::isfinite (host.buffer.getSample (channel, i))) << channel << " " << i;
    }
}
} // namespace
