#pragma once

#include "NimbraProcessor.h"

#include <functional>
#include <memory>

/** A processor with a buffer and a MIDI buffer, driven the way a host drives it. */
class ProcessorHarness
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit ProcessorHarness (bool prepare = true)
    {
        if (prepare)
            processor->prepareToPlay (rate, blockSize);
    }

    /** Sets a parameter in its own units, as the editor or the host would. */
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    /** Switches the main buses; call before preparing. */
    bool setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return processor->setBusesLayout (layout);
    }

    /** Runs one block of n samples: channel c, sample i of the input is fill (c, i). */
    void process (int n, const std::function<float (int, int)>& fill = {})
    {
        const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        buffer.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, fill && c < processor->getTotalNumInputChannels() ? fill (c, i) : 0.0f);
        processor->processBlock (buffer, midi);
    }

    void noteOn (int sample, int note, juce::uint8 velocity = 100)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), sample);
    }

    void noteOff (int sample, int note) { midi.addEvent (juce::MidiMessage::noteOff (1, note), sample); }

    void controller (int sample, int number, int value)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), sample);
    }

    int heldCount() const { return processor->engine.heldCount; }

    std::unique_ptr<NimbraProcessor> processor = std::make_unique<NimbraProcessor>();
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
