#pragma once

#include <juce_core/juce_core.h>

/** Sends input to this process's display as a user's mouse and keyboard do, through xdotool: the X
    server hands each event to the window under the pointer or with the focus at that moment. The
    arguments are xdotool's, e.g. { "key", "Return" } ("type" takes all that follows it as text).
    False when xdotool is missing or fails. */
inline bool sendDesktopInput (const juce::StringArray& commands)
{
    juce::StringArray command ("xdotool");
    command.addArray (commands);
    juce::ChildProcess xdotool;
    return xdotool.start (command, 0) && xdotool.waitForProcessToFinish (10000) && xdotool.getExitCode() == 0;
}
