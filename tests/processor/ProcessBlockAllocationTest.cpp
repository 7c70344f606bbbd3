/*
 * Checks that processBlock and processBlockBypassed allocate nothing once prepared. The cases
 * cover each mono and stereo pairing, with and without a playing transport, under dense MIDI that
 * includes system exclusive. Each AllocationCounter wraps only the processing calls, so filling
 * the buffer and MIDI is not counted. A longer block than announced must also run without
 * allocating. A last prepare for longer blocks must show a nonzero count, which proves the counter
 * sees allocations at all.
 */
#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

/** A host transport that is playing, so the play head is read on every block. */
struct PlayingHost final : juce::AudioPlayHead
{
    // A new PositionInfo is built on every call, reporting playback at 97 BPM and quarter-note
    // position 12.5.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (97.0);
        info.setPpqPosition (12.5);
        return info;
    }
};

TEST (ProcessBlockAllocation, NothingIsAllocatedForAnyBlock)
{
    const struct
    {
        Set input, output;
        bool withPlayHead;
    } cases[] = {
        { Set::stereo(), Set::stereo(), false },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getDescription() + " -> " + c.output.getDescription());
        // A new harness for each case, so no layout or engine state carries over.
        ProcessorHarness host (false);
        ASSERT_TRUE (host.setLayout (c.input, c.output));
        PlayingHost playHead;
        if (c.withPlayHead)
            host.processor->setPlayHead (&playHead);
        // High density and the delay and reverb mixes make grains and effects run, so their code
        // paths fall inside the count.
        host.set ("density", 200.0f);
        host.set ("delay_mix", 0.4f);
        host.set ("rev_mix", 0.4f);
        host.set ("midi_mode", 2.0f);
        host.processor->prepareToPlay (ProcessorHarness::rate, ProcessorHarness::blockSize);

        // The buffer is as wide as the wider side, so mono to stereo still gets two channels.
        const int channels = std::max (c.input.size(), c.output.size());
        juce::AudioBuffer<float> buffer (channels, ProcessorHarness::blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        // A controller's system exclusive message, which a juce::MidiMessage would copy with malloc
        // (unseen by the counter): the processor never copies it.
        std::vector<juce::uint8> systemExclusive (64, 0x11);

        int allocations = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Every fourth block is one sample long; the others shrink by one per block, so block
            // 2 is blockSize - 2.
            const int n = block % 4 == 3 ? 1 : ProcessorHarness::blockSize - block;
            // The last argument, avoidReallocating, keeps the storage, so shrinking never frees or
            // allocates.
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin ((float) (i + ch) * 0.01f));
            // The events fall at n / 2, n / 3, n - 1 and n / 4; in a one-sample block all of them
            // land at 0.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 90), n / 2);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), n / 3);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block + 6) % 12), n - 1);
            midi.addEvent (juce::MidiMessage::createSysExMessage (systemExclusive.data(), (int) systemExclusive.size()), n / 4);

            const AllocationCounter counter;
            host.processor->processBlock (buffer, midi);
            host.processor->processBlockBypassed (buffer, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0);
        // Grains must actually be sounding, or zero allocations would prove little.
        EXPECT_GT (host.processor->engine.activeGrains, 0);

        // A block longer than announced runs in pieces of the announced size: nothing grows.
        buffer.setSize (channels, 4 * ProcessorHarness::blockSize + 7, false, true, true);
        // A note placed in the fourth piece, so events past the first piece still have to be
        // found.
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 3 * ProcessorHarness::blockSize + 1);
        {
            const AllocationCounter counter;
            host.processor->processBlock (buffer, midi);
            EXPECT_EQ (counter.count(), 0);
        }

        // The counter is live: preparing for longer blocks grows the buffers.
        const AllocationCounter counter;
        // Growing the block size allocates, and this counter sees it.
        host.processor->prepareToPlay (ProcessorHarness::rate, 4 * ProcessorHarness::blockSize);
        EXPECT_GT (counter.count(), 0);
        host.processor->setPlayHead (nullptr);
    }
}
} // namespace
