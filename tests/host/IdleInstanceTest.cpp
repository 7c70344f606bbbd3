// An instance that a host has loaded but nobody uses costs nothing: with its editor closed, or open
// in a window the host has hidden, no thread of it wakes to look for work, however many instances
// a session holds.

#include "SdkHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

namespace
{
using sdkhost::HostedPlugin;

/** Each thread of this process but the calling one: its name and how often it has gone to sleep. */
std::map<juce::String, std::pair<juce::String, long>> sleepsOfOtherThreads()
{
    std::map<juce::String, std::pair<juce::String, long>> sleeps;
    const auto self = juce::String ((int) gettid());
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getFileName() == self)
            continue;
        long count = 0;
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                count = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        sleeps[task.getFileName()] = { task.getChildFile ("comm").loadFileAsString().trim(), count };
    }
    return sleeps;
}

TEST (IdleInstance, NoThreadOfAnIdleInstanceWakesToLookForWork)
{
    const struct
    {
        const char* editor;
        std::function<bool (HostedPlugin&)> leave;
    } states[] = {
        { "never opened", [] (HostedPlugin&) { return true; } },
        { "closed", [] (HostedPlugin& plugin)
          {
              if (! plugin.openEditor())
                  return false;
              plugin.turnMessageLoopFor (300);
              plugin.closeEditor();
              return true;
          } },
        { "open in a window the host hid", [] (HostedPlugin& plugin)
          {
              if (! plugin.openEditor())
                  return false;
              plugin.turnMessageLoopFor (300);
              plugin.showEditorWindow (false);
              // A window's frame clock runs until its picture has gone unused for 3 s.
              plugin.turnMessageLoopFor (3000);
              return true;
          } },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (std::string ("the editor ") + state.editor);
        HostedPlugin plugin { juce::SystemStats::getEnvironmentVariable ("NIMBRA_VST3", {}).toStdString() };
        ASSERT_TRUE (plugin.isLoaded()) << plugin.error();
        ASSERT_TRUE (state.leave (plugin));
        plugin.turnMessageLoopFor (500); // what the change left to do is done

        // A thread that polls wakes hundreds of times a second, and so do an editor's animations;
        // an idle instance's timers wake JUCE's timer and message threads a few dozen times.
        const auto before = sleepsOfOtherThreads();
        plugin.turnMessageLoopFor (1000);
        long wakeups = 0;
        std::ostringstream perThread;
        for (const auto& [thread, after] : sleepsOfOtherThreads())
            if (const auto earlier = before.find (thread); earlier != before.end())
            {
                const auto count = after.second - earlier->second.second;
                wakeups += count;
                perThread << ' ' << after.first << ": " << count;
            }
        EXPECT_LT (wakeups, 100) << "wakeups in a second:" << perThread.str();
    }
}
} // namespace
