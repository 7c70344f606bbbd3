#pragma once

#include "GrainEngine.h"
#include "LockedString.h"
#include "PendingProgram.h"
#include "PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

/** The plug-in: binds the grain engine to the host's audio, MIDI, parameters and saved state.

    The editor holds a reference to it and reads the public members directly: the meters and CPU
    load as atomics, the engine's published values without a lock, the preset name under its lock,
    the program index as an atomic, and the preset list through `presets`.
*/
class NimbraProcessor final : public juce::AudioProcessor
{
public:
    NimbraProcessor();

    /** The host parameters, built from the parameter table. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // ---- audio
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    // ---- fixed answers
    const juce::String getName() const override { return "Nimbra"; }
    double getTailLengthSeconds() const override { return 20.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // ---- programs: one per preset
    int getNumPrograms() override;
    /** The program within the programs the host was given at construction; 0 for any other. */
    int getCurrentProgram() override;
    /** The current preset's index in the list, also for presets saved since; 0 outside the list. */
    int currentPresetIndex();
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // ---- presets: changed on the message thread, read from any thread
    /** The preset list as it stands: a snapshot that stays whole, however long it is kept, while a
        rescan publishes the next one. */
    PresetList presets() const;
    /** Replaces the whole list at once; readers keep the snapshot they hold. */
    void publishPresets (std::vector<PresetEntry> entries);
    /** Loads the preset and tells the host of every value; supersedes a program change still waiting. */
    void loadPreset (int index);
    /** False, with nothing changed, when the name gives no file or the file cannot be written. */
    bool saveUserPreset (const juce::String& name);
    void loadFactoryPresets();
    void scanUserPresets();
    static juce::File userPresetFolder();
    /** Points the user presets at another folder and rescans; tests keep away from the real one. */
    void setPresetFolder (const juce::File& folder);
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    // ---- saved state
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> inputLevel { 0.0f };  // linear peak, 1 = full scale
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<float> cpuLoad { 0.0f };     // smoothed share of each block's duration
    LockedString presetName { "Init" };
    std::function<void()> onPresetChanged;   // set and cleared by the editor, on the message thread
    nimbra::GrainEngine engine;

private:
    /** Loads every parameter once into `blockValues` and hands them to the engine's settings. */
    void copyParameters() noexcept;
    nimbra::Transport readTransport() const noexcept;
    /** The MIDI events of a block not yet handled. */
    struct MidiEvents
    {
        juce::MidiBufferIterator next, last;
    };

    /** Lays the engine's two inputs for samples offset to offset + n out in place (left in the
        buffer) and returns the right one. */
    float* feedEngineInputs (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept;
    /** Runs the engine over one piece of a block, handling each event of the piece where it falls. */
    void runEngine (float* left, float* right, int offset, int n, MidiEvents& events, const nimbra::Transport& transport) noexcept;
    void handleMidi (const juce::MidiMessageMetadata& event) noexcept;
    void notifyUi (std::function<void()>& callback);
    /** Sets every preset parameter from the preset and tells the host; call with `programLock` held. */
    void applyPreset (int index);
    /** Loads the program that the host asked for away from the message thread. */
    void loadWaitingProgram();
    /** Returns once a program change still waiting has been loaded, on the message thread. */
    void finishWaitingProgram();
    /** Brings the host's program parameter in line with the current program, when it can show it. */
    void reportProgramToHost();

    std::vector<std::atomic<float>*> rawParams; // in table order
    std::vector<float> blockValues;             // this block's plain values, in table order
    std::vector<float> scratchRight;            // the engine's right channel when the output has none
    int preparedBlock = 64;                     // the longest piece processBlock hands the engine
    juce::AudioBuffer<float> demoInput;
    int demoPosition = 0;
    double sampleRate = 48000.0;
    bool wasBypassed = false;
    bool prepared = false;
    juce::File presetFolder = userPresetFolder();

    // Swapped whole and never changed in place, so hosts may read programs from any thread. The
    // count beside it answers the program count and index without a lock, on the audio thread too.
    PresetList presetList;
    std::atomic<int> presetCount { 0 };

    std::mutex restoreLock; // one state restore at a time, whichever threads the host restores from

public:
    std::atomic<int> currentProgram { 0 };   // may lie outside the list after a state restore

private:
    // A preset load and a state restore never interleave, so a restore never ends under a preset.
    // A load tells the host of each value as it goes, so a host's thread waits for it only so long.
    juce::CriticalSection programLock;
    static constexpr int longestWaitForLoadMs = 500;
    // JUCE's VST3 wrapper fixes its program parameter's range to the programs listed at construction.
    int programsTheHostKnows = 1;
    // Declared late so it stops before the members its loads touch go.
    PendingProgram pendingProgram { [this] { loadWaitingProgram(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraProcessor)
    // Last member, so a queued editor refresh sees the processor gone before anything else goes.
    JUCE_DECLARE_WEAK_REFERENCEABLE (NimbraProcessor)
};
