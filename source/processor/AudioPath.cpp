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

float* NimbraProcessor::feedEngineInputs (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept
{
    float* const left = buffer.getWritePointer (0) + offset;
    const bool rightIsOutput = getTotalNumOutputChannels() > 1 && buffer.getNumChannels() > 1;
    float* const right = rightIsOutput ? buffer.getWritePointer (1) + offset : scratchRight.data();

    // The engine always sees two inputs: a mono input feeds both, a stereo one keeps its right side
    // even when the output is mono.
    if (getTotalNumInputChannels() < 2 || buffer.getNumChannels() < 2)
        std::copy_n (left, n, right);
    else if (! rightIsOutput)
        std::copy_n (buffer.getReadPointer (1) + offset, n, right);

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

void NimbraProcessor::runEngine (float* left, float* right, int offset, int n, MidiEvents& events,
                                 const nimbra::Transport& transport) noexcept
{
    // The engine runs up to each MIDI event, which then acts before the rest of the block.
    nimbra::Transport span = transport;
    const double beatsPerSample = transport.bpm * 0.016666666666666666 / sampleRate;

    for (int pos = 0; pos < n;)
    {
        for (; events.next != events.last && (*events.next).samplePosition <= offset + pos; ++events.next)
            handleMidi (*events.next);

        // The next event lies past offset + pos here, so the subtraction cannot overflow.
        const int end = events.next == events.last
                            ? n
                            : std::min (std::max (pos + 1, (*events.next).samplePosition - offset), n);
        span.ppqPosition = transport.ppqPosition + (offset + pos) * beatsPerSample;
        engine.process (left + pos, right + pos, left + pos, right + pos, end - pos, span);
        pos = end;
    }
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

    // A block longer than announced runs in pieces of the prepared size, so nothing grows here.
    MidiEvents events { midi.cbegin(), midi.cend() };
    float inPeak = 0.0f, outPeak = 0.0f;
    for (int offset = 0, count = 0; offset < n; offset += count)
    {
        count = std::min (preparedBlock, n - offset);
        float* const left = buffer.getWritePointer (0) + offset;
        float* const right = feedEngineInputs (buffer, offset, count);
        inPeak = std::max (inPeak, std::max (finitePeak (left, count), finitePeak (right, count)));

        runEngine (left, right, offset, count, events, transport);

        const bool monoOutput = right == scratchRight.data();
        if (monoOutput)
            for (int i = 0; i < count; ++i)
                left[i] = (left[i] + right[i]) * 0.5f;

        outPeak = std::max (outPeak, monoOutput ? finitePeak (left, count)
                                                : std::max (finitePeak (left, count), finitePeak (right, count)));
    }

    for (; events.next != events.last; ++events.next)
        handleMidi (*events.next);
    midi.clear(); // the processor sends no MIDI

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
