#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** What a saved state gives the processor, checked and ready to go live. */
struct RestoredState
{
    juce::ValueTree tree;        // one PARAM child per parameter, each with a legal value, and nothing else
    juce::String presetName;     // "Init" when the block names none
    int program = 0;             // safe to count with; may lie outside the preset list
    juce::Array<juce::RangedAudioParameter*> returnedToDefault; // given no usable value by the block
};

/** The root attributes that hold the preset name and the program beside the parameters. */
inline const juce::Identifier presetNameKey { "presetName" };
inline const juce::Identifier programKey { "program" };

/** The preset name is saved cut to this many characters: each takes at most ten bytes in the XML
    ("&#1114111;"), so every state saved stays far within what a restore reads. */
constexpr int longestSavedPresetName = 4096;

/** The numbers we write (values and the program) are never longer than this. */
constexpr int longestStoredNumber = 32;

/** Reads a state block (see readStateBlock) whose root is of the given type, for these parameters.
    Nothing when the block is refused, its root has another type, or a value or the program is
    written longer than longestStoredNumber.

    Each parameter takes the first value the block gives it, clamped and snapped into its range; a
    parameter the block leaves out, or gives no finite number, takes its default. The tree lists the
    parameters in the order the block first names them, then the others in parameter order, so a
    state saved again reads as it did. */
std::optional<RestoredState> restoredState (const void* data, int sizeInBytes, const juce::Identifier& type,
                                            const juce::Array<juce::AudioProcessorParameter*>& parameters);
