#include "NimbraProcessor.h"

#include "NimbraEditor.h"

#include "DemoInput.h"
#include "ParameterHandOver.h"
#include "ParamSpecs.h"

#include <algorithm>
#include <cmath>

namespace
{
// The engine is never prepared for blocks shorter than this, nor longer: a longer host block runs
// in pieces.
constexpr int smallestPreparedBlock = 64;
constexpr int largestPreparedBlock = nimbra::GrainEngine::longestPreparedSpan;

// Rates far beyond any host's; outside them the engine's buffers could not be sized or counted.
constexpr double lowestRate = 8000.0;
constexpr double highestRate = nimbra::GrainEngine::highestSampleRate;
} // namespace

NimbraProcessor::NimbraProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout()),
      changeStamps (*this, static_cast<int> (paramSpecs().size()))
{
    // Made here, on the constructing thread, so later weak references from any thread only share it.
    masterReference.getSharedPointer (this);

    for (const auto& definition : paramSpecs())
        rawParams.push_back (apvts.getRawParameterValue (definition.id));
    blockValues.assign (rawParams.size(), 0.0f);

    loadFactoryPresets();
    scanUserPresets();
    giveTheHostItsPrograms();

    demoInput = loadDemoInput (juce::SystemStats::getEnvironmentVariable ("NIMBRA_DEMO_INPUT", {}));
}

void NimbraProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A nonsense rate runs at 48 kHz, an extreme one at the nearest bound; the engine, the meters
    // and the transport all use the same.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0
                     ? std::clamp (newSampleRate, lowestRate, highestRate)
                     : 48000.0;
    preparedBlock = std::clamp (maximumExpectedSamplesPerBlock, smallestPreparedBlock, largestPreparedBlock);

    // The engine's smoothers start from the current values rather than gliding in from the defaults.
    copyParameters();
    engine.prepare (sampleRate, preparedBlock);
    scratchRight.assign (static_cast<size_t> (preparedBlock + smallestPreparedBlock), 0.0f);
    prepared = true;
}

void NimbraProcessor::copyParameters() noexcept
{
    for (size_t i = 0; i < rawParams.size(); ++i)
        blockValues[i] = rawParams[i]->load (std::memory_order_relaxed);
    applyParameters (blockValues.data(), engine.settings);
}

bool NimbraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };
    return monoOrStereo (layouts.getMainInputChannelSet()) && monoOrStereo (layouts.getMainOutputChannelSet());
}

juce::AudioProcessorEditor* NimbraProcessor::createEditor()
{
    return new NimbraEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NimbraProcessor();
}
