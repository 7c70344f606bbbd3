#pragma once

#include "GrainEngine.h"
#include "HostPrograms.h"
#include "LockedString.h"
#include "ParameterChangeStamps.h"
#include "PendingProgram.h"
#include "PresetList.h"
#include "StateChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

struct RestoredState;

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

    // ---- programs: one per preset the host was given when it loaded us (see HostPrograms)
    int getNumPrograms() override;
    /** The host's program for the preset loaded last; `noHostProgram` when none of the host's
        programs is loaded (at construction, after a restore of another state, for a preset saved
        since), so that every program the host picks loads. */
    int getCurrentProgram() override;
    static constexpr int noHostProgram = -1;
    /** The current preset's index in the list, also for presets saved since; 0 outside the list. */
    int currentPresetIndex();
    /** The host picks one of its programs. On the message thread it loads at once; anywhere else it
        waits for the message thread, and then leaves alone what was changed after it was asked for. */
    void setCurrentProgram (int program) override;
    const juce::String getProgramName (int program) override;
    void changeProgramName (int, const juce::String&) override {}

    // ---- presets: changed on the message thread, read from any thread
    /** The preset list as it stands: a snapshot that stays whole, however long it is kept, while a
        rescan publishes the next one. */
    PresetList presets() const;
    /** Replaces the whole list at once; readers keep the snapshot they hold. */
    void publishPresets (std::vector<PresetEntry> entries);
    /** Loads the preset and tells the host of every value and, once the call that led here has
        returned, of the program; supersedes a program change still waiting. */
    void loadPreset (int index);
    /** False, with nothing changed, when the name gives no file or the file cannot be written. The
        file holds the values of one moment, and no load or restore comes between them and the name. */
    bool saveUserPreset (const juce::String& name);
    void loadFactoryPresets();
    void scanUserPresets();
    static juce::File userPresetFolder();
    /** Points the user presets at another folder and rescans, as if the host had loaded us with it;
        tests keep away from the real one. */
    void setPresetFolder (const juce::File& folder);
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    // ---- saved state
    /** One moment (see StateChanges). A program change still waiting for the message thread is saved
        as it will load; away from the message thread the save first waits up to a tenth of a second
        for the message thread to load it. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Lands whole, at once or after the preset load or save on its way, however slow the host. */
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
    /** Runs `work` on the message thread from a message of its own, if this processor still exists then. */
    void postToMessageThread (std::function<void (NimbraProcessor&)> work);

    /** Loads a preset on the message thread. The host's own choice, which it need not be told of, is
        one of its programs, `fromHost`; the editor's is an index in the list. */
    void loadProgram (int index, bool fromHost);
    /** Sets every preset parameter not changed since `sparedAfter` from the preset, and the program
        and name; the host hears of each value. Call inside a state change. */
    void applyPreset (const PresetEntry& preset, int index, std::uint64_t sparedAfter);
    /** Calls `use` with each preset parameter that loading the preset sets, and its new normalised value. */
    void forEachLoadedValue (const PresetEntry& preset, std::uint64_t sparedAfter,
                             const std::function<void (juce::RangedAudioParameter&, float)>& use);
    /** Loads the program that the host asked for away from the message thread. */
    void loadWaitingProgram();
    /** Before a save away from the message thread: has a program change still waiting loaded
        there, waiting a little for it. */
    void bringWaitingProgramForward();
    /** Brings the host's program parameter in line with the current program, when it can show it,
        from a message of its own: never inside a call the host is making into us. */
    void postProgramReport();
    void reportProgramToHost();
    /** The live state block, with a program still waiting as loaded. */
    void writeLiveState (juce::MemoryBlock& destination);
    /** A state block of the tree (left as it is) with the name and program beside it. */
    static void writeStateBlock (const juce::ValueTree& tree, const juce::String& name, int program,
                                 juce::MemoryBlock& destination);
    /** Makes a restored state the live one. Call inside a state change. */
    void landRestore (const RestoredState& restored);
    /** The host's programs: the presets listed when it loaded us. */
    HostPrograms hostPrograms() const;
    void giveTheHostItsPrograms();

    // The type of the parameter tree and the root of every saved state. Read from here, not from the
    // live tree, which a restore on another thread may be replacing.
    inline static const juce::Identifier stateType { "Nimbra" };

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

    // Swapped whole and never changed in place, so hosts may read programs from any thread.
    PresetList presetList;
    PresetList presetsTheHostWasGiven;
    // Answers the program count without a lock, on the audio thread too.
    std::atomic<int> hostProgramCount { 1 };

public:
    std::atomic<int> currentProgram { 0 };   // may lie outside the list after a state restore

private:
    // A load tells the host of each value as it goes, so a restoring thread waits for it only so long
    // and otherwise leaves its restore to land after it.
    static constexpr int longestWaitForChangeMs = 500;
    // How long a save waits for the message thread to load a program change still waiting.
    static constexpr int longestWaitForProgramMs = 100;
    // Loading spares nothing changed after this time: the editor's choices and the host's on the
    // message thread are newer than every change.
    static constexpr std::uint64_t sparesNothing = std::numeric_limits<std::uint64_t>::max();
    ParameterChangeStamps changeStamps; // over the table's parameters
    StateChanges stateChanges { [this] (juce::MemoryBlock& block) { writeLiveState (block); },
                                [this] { notifyUi (onPresetChanged); } };
    // Declared late so it stops before the members its loads touch go.
    PendingProgram pendingProgram { [this] { loadWaitingProgram(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraProcessor)
    // Last member, so a queued editor refresh sees the processor gone before anything else goes.
    JUCE_DECLARE_WEAK_REFERENCEABLE (NimbraProcessor)
};
