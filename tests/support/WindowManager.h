#pragma once

#include "ServiceProcess.h"

#include <juce_core/juce_core.h>

/** openbox on this process's display for the lifetime of this object. With it, windows are framed,
    placed and activated as on a user's desktop: a window gets the keyboard when the window manager
    gives it, some time after it shows. */
class WindowManager
{
public:
    WindowManager()
    {
        // openbox runs its startup command once it manages the screen. The command makes a file:
        // a line on openbox's output could end openbox once nobody reads that output any more.
        const auto started = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("openbox_started_" + juce::Uuid().toString());
        if (process.start ({ "openbox", "--sm-disable", "--startup", "touch '" + started.getFullPathName().toStdString() + "'" }))
            for (int wait = 0; wait < 500 && ! started.exists(); ++wait)
                juce::Thread::sleep (10);

        const bool managing = started.exists();
        started.deleteFile();
        if (! managing)
            process.stop();
    }

    bool isRunning() const { return process.isRunning(); }

private:
    ServiceProcess process;
};
