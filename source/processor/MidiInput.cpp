// Notes, the sustain pedal and the reset controllers, on any channel, between the engine's spans.

#include "NimbraProcessor.h"

#include <algorithm>

namespace
{
constexpr int gateMode = 2;
constexpr int syncOff = 0;
} // namespace

void NimbraProcessor::handleMidi (const juce::MidiMessageMetadata& event) noexcept
{
    // Notes and controllers take three bytes at most. A longer message (system exclusive) is none of
    // ours, and copying it into a juce::MidiMessage would allocate.
    if (event.numBytes > 3)
        return;

    const auto message = event.getMessage();
    if (message.isNoteOn())
    {
        // A retriggered note moves to the end of the list with its new velocity.
        const int note = message.getNoteNumber();
        engine.removeNote (note);

        const int count = std::clamp (engine.heldCount.load(), 0, nimbra::GrainEngine::maxHeldNotes);
        if (count < nimbra::GrainEngine::maxHeldNotes)
        {
            engine.heldNotes[static_cast<size_t> (count)] = { note, message.getFloatVelocity() };
            engine.heldCount = count + 1;
        }

        // In Gate mode a key starts a grain at once, even when no more notes can be held.
        if (engine.settings.midiMode == gateMode && engine.settings.sync == syncOff)
            engine.samplesToNextGrain = 0.0;
    }
    else if (message.isNoteOff())
    {
        engine.removeNote (message.getNoteNumber());
    }
    else if (message.isController())
    {
        switch (message.getControllerNumber())
        {
            case 64:  engine.sustainHeld = message.getControllerValue() >= 64; break;
            case 121: engine.sustainHeld = false; break;
            case 120:
            case 123: engine.heldCount = 0; break;
            default:  break;
        }
    }
}
