#include "NimbraProcessor.h"

#include "DemoInput.h"
#include "ParameterHandOver.h"
#include "ParamSpecs.h"

#include <algorithm>
#include <cmath>

namespace
{
// The engine is never prepared for blocks shorter than this.
constexpr int smallestPreparedBlock = 64;
} // namespace

NimbraProcessor::NimbraProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Nimbra", createLayout())
{
    // Made here, on the constructing thread, so later weak references from any thread only share it.
    masterReference.getSharedPointer (this);

    for (const auto& definition : paramSpecs())
        rawParams.push_back (apvts.getRawParameterValue (definition.id));
    blockValues.assign (rawParams.size(), 0.0f);

    loadFactoryPresets();
    scanUserPresets();
    programsTheHostKnows = getNumPrograms();

    demoInput = loadDemoInput (juce::SystemStats::getEnvironmentVariable ("NIMBRA_DEMO_INPUT", {}));
}

void NimbraProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // The engine runs a nonsense rate at 48 kHz; the meters and transport must agree with it.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate >= 1000.0 ? newSampleRate : 48000.0;
    const int largestBlock = std::max (maximumExpectedSamplesPerBlock, smallestPreparedBlock);

    // The engine's smoothers start from the current values rather than gliding in from the defaults.
    copyParameters();
    engine.prepare (sampleRate, largestBlock);
    scratchRight.assign (static_cast<size_t> (largestBlock + smallestPreparedBlock), 0.0f);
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
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NimbraProcessor();
}
