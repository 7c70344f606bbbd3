// The audio thread's side of the processor: one block in, grains out, meters and load updated.

#include "NimbraProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float meterFall = 0.9f; // per block, once the signal drops

/** The largest magnitude of a span, counting a non-finite sample as silence as the engine does. */
float finitePeak (const float* samples, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Written without a branch so it vectorises: NaN and infinity both fail the comparison.
        const float magnitude = std::abs (samples[i]);
        peak = magnitude <= std::numeric_limits<float>::max() ? std::max (peak, magnitude) : peak;
    }
    return peak;
}

void updateMeter (std::atomic<float>& meter, float peak) noexcept
{
    meter.store (std::max (peak, meter.load() * meterFall));
}
} // namespace

nimbra::Transport NimbraProcessor::readTransport() const noexcept
{
    nimbra::Transport transport; // 120 BPM, at 0, stopped: what a host without a play head gives

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            transport.isPlaying = position->getIsPlaying();
            if (const auto ppq = position->getPpqPosition())
                transport.ppqPosition = *ppq;
            if (const auto bpm = position->getBpm())
                transport.bpm = *bpm;
        }
    }
    return transport;
}

float* NimbraProcessor::feedEngineInputs (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    float* const left = buffer.getWritePointer (0);
    const bool rightIsOutput = getTotalNumOutputChannels() > 1 && buffer.getNumChannels() > 1;
    float* const right = rightIsOutput ? buffer.getWritePointer (1) : scratchRight.data();

    // The engine always sees two inputs: a mono input feeds both, a stereo one keeps its right side
    // even when the output is mono.
    if (getTotalNumInputChannels() < 2 || buffer.getNumChannels() < 2)
        std::copy_n (left, n, right);
    else if (! rightIsOutput)
        std::copy_n (buffer.getReadPointer (1), n, right);

    if (const int demoLength = demoInput.getNumSamples(); demoLength > 0)
    {
        const float* demoLeft = demoInput.getReadPointer (0);
        const float* demoRight = demoInput.getReadPointer (1);
        for (int i = 0; i < n; ++i)
        {
            left[i] = demoLeft[demoPosition];
            right[i] = demoRight[demoPosition];
            if (++demoPosition >= demoLength)
                demoPosition = 0;
        }
    }
    return right;
}

void NimbraProcessor::runEngine (float* left, float* right, int n, juce::MidiBuffer& midi,
                                 const nimbra::Transport& transport) noexcept
{
    // The engine runs up to each MIDI event, which then acts before the rest of the block.
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    nimbra::Transport span = transport;
    const double beatsPerSample = transport.bpm * 0.016666666666666666 / sampleRate;

    for (int pos = 0; pos < n;)
    {
        for (; event != lastEvent && (*event).samplePosition <= pos; ++event)
            handleMidi ((*event).getMessage());

        const int end = event == lastEvent ? n : std::min (std::max (pos + 1, (*event).samplePosition), n);
        span.ppqPosition = transport.ppqPosition + pos * beatsPerSample;
        engine.process (left + pos, right + pos, left + pos, right + pos, end - pos, span);
        pos = end;
    }

    for (; event != lastEvent; ++event)
        handleMidi ((*event).getMessage());
    midi.clear(); // the processor sends no MIDI
}

void NimbraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() <= 0)
        return;

    // A host that sends audio before preparing: size everything for this block, once.
    if (! prepared)
        prepareToPlay (getSampleRate() > 0.0 ? getSampleRate() : sampleRate, n);

    wasBypassed = false;
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    copyParameters();
    const nimbra::Transport transport = readTransport();

    // Grows only for a block longer than announced.
    if (scratchRight.size() < static_cast<size_t> (n))
        scratchRight.resize (static_cast<size_t> (n), 0.0f);

    float* const left = buffer.getWritePointer (0);
    float* const right = feedEngineInputs (buffer, n);
    const float inPeak = std::max (finitePeak (left, n), finitePeak (right, n));

    runEngine (left, right, n, midi, transport);

    const bool monoOutput = right == scratchRight.data();
    if (monoOutput)
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;

    const float outPeak = monoOutput ? finitePeak (left, n) : std::max (finitePeak (left, n), finitePeak (right, n));
    updateMeter (inputLevel, inPeak);
    updateMeter (outputLevel, outPeak);

    const double elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
    const auto load = static_cast<float> (elapsedSeconds / (n / sampleRate));
    cpuLoad.store (load * 0.1f + cpuLoad.load() * 0.9f);
}

void NimbraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Notes held when the host bypasses would sound again on its return: let them go, once.
    if (! wasBypassed)
    {
        engine.heldCount = 0;
        engine.sustainHeld = false;
        wasBypassed = true;
    }

    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    midi.clear();
}
