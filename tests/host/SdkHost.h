#pragma once

// A DAW's side of VST3 written straight on the SDK's interfaces, with no hosting library in between:
// it loads the module, creates the component and its controller, initialises and connects them,
// gives the controller a component handler, runs audio, and opens the editor in a frame whose run
// loop is the host's. Every call it makes into the plug-in is marked, so the handler can tell when
// the plug-in calls back into the host from inside one.

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sdkhost
{
using namespace Steinberg;

/** Marks the calling thread as inside a call the host makes into the plug-in, for its lifetime. */
class HostCall
{
public:
    explicit HostCall (const char* name) noexcept;
    ~HostCall();

    HostCall (const HostCall&) = delete;
    HostCall& operator= (const HostCall&) = delete;

    /** The call this thread is inside, or nullptr. */
    static const char* current() noexcept;

private:
    const char* const outer;
};

/** The host's answer to the controller: it records the edits and restarts the plug-in reports from
    inside one of the host's own calls on the same thread (what a host holding a lock across its call
    would wait on). */
class ComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override;
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /** The calls of ours inside which the plug-in asked for a restart. */
    std::vector<std::string> restartsInsideHostCalls() const;
    /** How many edits the plug-in reported from inside the named call of ours. */
    int editsInside (const std::string& call) const;
    int restarts() const noexcept { return restartCount; }
    /** Restarts the plug-in asked for on a thread other than the host's own, which made this handler:
        a host hears them late and on a thread it does not expect, perhaps once it has let the
        plug-in go. */
    int restartsOffTheHostThread() const noexcept { return foreignRestartCount; }

private:
    mutable std::mutex lock;
    std::vector<std::string> nestedRestarts;
    std::map<std::string, int> nestedEdits;
    std::atomic<int> restartCount { 0 }, foreignRestartCount { 0 };
    const std::thread::id hostThread = std::this_thread::get_id();
};

/** The window frame of the editor, with the host's run loop on this thread. */
class PlugFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /** Runs the loop for a while: what the plug-in registered is served as it becomes due. */
    void turnFor (int milliseconds);

private:
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        juce::uint32 due;
    };

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> watchedFiles;
    std::vector<Timer> timers;
};

/** The XEmbed messages an embedder sends the window it holds. */
enum XEmbedMessage : long
{
    embeddedNotify = 0,
    windowActivate = 1,
    windowDeactivate = 2,
    focusIn = 4,
    focusOut = 5
};

/** One instance of the plug-in in a module of its own, set up as a DAW sets one up. */
class HostedPlugin
{
public:
    /** Loads the bundle and connects a component with its controller; isLoaded() tells. */
    explicit HostedPlugin (const std::string& bundlePath);
    ~HostedPlugin();

    HostedPlugin (const HostedPlugin&) = delete;
    HostedPlugin& operator= (const HostedPlugin&) = delete;

    bool isLoaded() const noexcept { return controller != nullptr; }
    const std::string& error() const noexcept { return failure; }

    /** Starts an audio thread that processes silent blocks until stopAudio() or destruction. */
    void startAudio();
    void stopAudio();

    /** Opens the editor in an X11 window of the host's (DISPLAY must name a server); the plug-in
        then serves its messages on this thread, through the frame's run loop. */
    bool openEditor();
    void closeEditor();
    bool editorIsOpen() const noexcept { return view != nullptr; }
    /** Hides or shows the host's window around the open editor without telling the plug-in, as
        Ardour does when its plug-in window closes and opens again. */
    void showEditorWindow (bool shown);

    /** The editor's size as the view reports it, in pixels. */
    std::pair<int, int> editorSize();
    /** The plug-in's window inside the frame once the server shows it, else 0. */
    unsigned long viewableEditorWindow();
    /** Sends the plug-in's window an XEmbed message, as an embedder does. */
    void sendXEmbed (XEmbedMessage message);
    /** Gives the plug-in's window the keyboard focus. */
    void focusEditor();
    /** Moves the frame: every client that watches the screen's top-level windows hears of it. */
    void moveFrame();
    /** Destroys the frame, and the plug-in's window with it, before the view is removed, as some
        hosts and a closing window manager do; closeEditor() then only removes the view. */
    void destroyFrame();

    /** Lets the plug-in's messages arrive: the frame's run loop with the editor open; otherwise
        its own message thread does the work, and this only waits. */
    void turnMessageLoopFor (int milliseconds);

    /** Turns the message loop until `done` holds; false when a generous bound passes first. */
    bool turnMessageLoopUntil (const std::function<bool()>& done);

    int parameterCount();
    Vst::ParameterInfo parameterInfo (int index);
    Vst::ParamID programParameter();
    double controllerValue (Vst::ParamID id);
    void setControllerValue (Vst::ParamID id, double value);

    /** The component's state block, as the host stores it with a project. */
    std::vector<char> componentState();
    /** Restores a block into the component, then the controller, as the host does on opening a project. */
    void restoreState (const std::vector<char>& block);

    ComponentHandler handler;

private:
    bool load (const std::string& bundlePath);
    bool fail (std::string why)
    {
        failure = std::move (why);
        return false;
    }

    void* library = nullptr;
    std::string failure;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;

    IPlugView* view = nullptr;
    PlugFrame frame;
    void* display = nullptr;
    unsigned long window = 0;

    std::atomic<bool> processing { false };
    std::thread audio;
};
} // namespace sdkhost
