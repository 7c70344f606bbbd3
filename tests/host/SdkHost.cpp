/*
 * Gives the plug-in a host built straight on the SDK's interfaces. The constructor loads the
 * module, creates and initialises the first audio-effect component and its controller, connects
 * them and hands the controller the handler. It then feeds the component's own state back through
 * restoreState. Each call into the plug-in is wrapped in a HostCall, whose thread-local name lets
 * ComponentHandler count edits and restarts the plug-in makes from inside that call. With the
 * editor open, PlugFrame's turnFor polls the plug-in's registered files and timers on the calling
 * thread. The destructor undoes everything in reverse order and closes the X display last.
 */
#include "SdkHost.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sdkhost
{
namespace
{
// Each thread has its own marker, so a "process" on the audio thread never makes the host thread
// look inside a call; null means outside any call.
thread_local const char* callInProgress = nullptr;

bool sameInterface (const TUID a, const TUID b)
{
    return FUnknownPrivate::iidEqual (a, b);
}

/** The host application the plug-in's parts are initialised with. */
class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* ours = "Nimbra SDK test host";
        // The loop runs up to and including strlen, so the terminating zero is copied too.
        for (size_t i = 0; i <= std::strlen (ours); ++i)
            name[i] = (Vst::TChar) ours[i];
        return kResultOk;
    }

    // The host makes no objects for the plug-in; the out pointer is nulled so the caller never
    // reads a stale value.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (sameInterface (iid, Vst::IHostApplication::iid) || sameInterface (iid, FUnknown::iid))
        {
            *object = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    // Counts stay at 1 because the single object below is static and lives for the process, so a
    // release never deletes it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// One instance, shared by every HostedPlugin in the process.
HostApplication hostApplication;

// JUCE's counter wraps at 2^32, so callers compare times by the signed difference, never with < on
// the raw values.
juce::uint32 millisecondsNow()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

// ---- HostCall

HostCall::HostCall (const char* name) noexcept
    : outer (callInProgress)
{
    // outer already holds the enclosing call's name, so nested HostCalls form a stack.
    callInProgress = name;
}

HostCall::~HostCall()
{
    // Restoring the outer name, rather than null, keeps an enclosing call marked once an inner one
    // ends.
    callInProgress = outer;
}

const char* HostCall::current() noexcept
{
    return callInProgress;
}

// ---- ComponentHandler

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID, Vst::ParamValue)
{
    if (const char* call = HostCall::current())
    {
        const std::lock_guard<std::mutex> hold (lock);
        // The first edit inside a call starts its count from zero.
        ++nestedEdits[call];
    }
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32)
{
    // A host may hold a lock across its call that its restartComponent takes again.
    if (const char* call = HostCall::current())
    {
        const std::lock_guard<std::mutex> hold (lock);
        nestedRestarts.emplace_back (call);
    }
    // Every restart is counted, inside a host call or not.
    ++restartCount;
    // hostThread is the thread that constructed the handler, which is the one that made the
    // HostedPlugin.
    if (std::this_thread::get_id() != hostThread)
        ++foreignRestartCount;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** object)
{
    if (sameInterface (iid, Vst::IComponentHandler::iid) || sameInterface (iid, FUnknown::iid))
    {
        *object = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

std::vector<std::string> ComponentHandler::restartsInsideHostCalls() const
{
    const std::lock_guard<std::mutex> hold (lock);
    // Hands back a copy taken under the lock, so the caller can iterate while the plug-in keeps
    // reporting from other threads.
    return nestedRestarts;
}

int ComponentHandler::editsInside (const std::string& call) const
{
    const std::lock_guard<std::mutex> hold (lock);
    const auto found = nestedEdits.find (call);
    // A call the plug-in never edited inside reads 0.
    return found != nestedEdits.end() ? found->second : 0;
}

// ---- PlugFrame

tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    // The plug-in's request is granted unchanged, by passing the new size straight to the view's
    // onSize.
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API PlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A repeated registration adds a second entry, and that descriptor is then polled twice.
    watchedFiles.emplace_back (handler, fd);
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops every entry of the handler, whatever descriptor it was registered with.
    watchedFiles.erase (std::remove_if (watchedFiles.begin(), watchedFiles.end(),
                                        [handler] (const auto& watched) { return watched.first == handler; }),
                        watchedFiles.end());
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A timer first fires one interval after it is registered.
    timers.push_back ({ handler, milliseconds, millisecondsNow() + (juce::uint32) milliseconds });
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }),
                  timers.end());
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::queryInterface (const TUID iid, void** object)
{
    if (sameInterface (iid, IPlugFrame::iid) || sameInterface (iid, FUnknown::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
    // The run loop is the frame object itself, so a plug-in finds it by querying the frame it was
    // given.
    if (sameInterface (iid, Linux::IRunLoop::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

void PlugFrame::turnFor (int milliseconds)
{
    const auto end = millisecondsNow() + (juce::uint32) milliseconds;
    // The signed difference stays positive until end is reached, even across a wrap: now
    // 4294967000 and 500 ms give end 204, and 204 - now reads as 500.
    while ((int) (end - millisecondsNow()) > 0)
    {
        // The handlers may change the lists while they run: serve a copy.
        const auto watched = watchedFiles;
        std::vector<pollfd> files;
        for (const auto& w : watched)
            files.push_back ({ w.second, POLLIN, 0 });

        // Waits at most 5 ms, which sets how finely timers are checked; with nothing registered it
        // simply sleeps 5 ms per round.
        poll (files.data(), (nfds_t) files.size(), 5);
        // Indexes the copy, whose order matches the pollfd array.
        for (size_t i = 0; i < files.size(); ++i)
            if ((files[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                watched[i].first->onFDIsSet (watched[i].second);

        // Iterates a snapshot, because onTimer may register or unregister timers.
        for (auto& timer : std::vector<Timer> (timers))
            if ((int) (millisecondsNow() - timer.due) >= 0)
            {
                // Every entry of the handler is rescheduled from now before it runs, so a late or
                // slow timer does not fire again and again to catch up.
                for (auto& t : timers)
                    if (t.handler == timer.handler)
                        t.due = millisecondsNow() + (juce::uint32) t.interval;
                timer.handler->onTimer();
            }
    }
}

// ---- HostedPlugin

HostedPlugin::HostedPlugin (const std::string& bundlePath)
{
    // Runs only after a successful load.
    if (load (bundlePath))
        restoreState (componentState()); // the controller starts from the component's state, as after loading
}

bool HostedPlugin::load (const std::string& bundlePath)
{
    const auto binary = bundlePath + "/Contents/x86_64-linux/Nimbra.so";
    // RTLD_NOW makes a missing symbol fail here, not on first use; RTLD_LOCAL keeps the module's
    // symbols out of the process's global namespace.
    library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return fail (std::string ("dlopen: ") + dlerror());

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
    // ModuleEntry must accept the library handle before the factory is used.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
        return fail ("no VST3 module entry");

    factory = getFactory();
    if (factory == nullptr)
        return fail ("no factory");

    // The search stops at the first audio-effect class that creates a component.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }
    // A component that fails to initialise stays set, and the destructor terminates and releases
    // it; isLoaded() still reads false, since no controller exists.
    if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
        return fail ("no component");

    TUID controllerClass;
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
        return fail ("no controller");
    // The failed controller is released here, while the component is left for the destructor.
    if (controller->initialize (&hostApplication) != kResultOk)
    {
        controller->release();
        controller = nullptr;
        return fail ("the controller did not initialise");
    }

    // These queries go unchecked: an unsupported interface leaves its pointer null, and later code
    // skips nulls.
    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentConnection));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerConnection));
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
    // Set after the connection, so the controller can report edits from here on.
    controller->setComponentHandler (&handler);
    return true;
}

HostedPlugin::~HostedPlugin()
{
    // Audio stops and the editor closes before either part is terminated, so neither process nor
    // the view runs against a terminated plug-in.
    stopAudio();
    closeEditor();

    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        controller->terminate();
    }
    if (component != nullptr)
        component->terminate();

    // Connection points are released first and the factory last, all before the module is
    // unloaded.
    for (auto* part : { static_cast<FUnknown*> (componentConnection), static_cast<FUnknown*> (controllerConnection),
                        static_cast<FUnknown*> (processor), static_cast<FUnknown*> (controller),
                        static_cast<FUnknown*> (component), static_cast<FUnknown*> (factory) })
        if (part != nullptr)
            part->release();

    if (library != nullptr)
    {
        using ModuleExit = bool (*) ();
        // ModuleExit runs while the code is still mapped; dlclose comes after it.
        if (auto exit = reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit")))
            exit();
        dlclose (library);
    }
    // The display outlives the plug-in's code, which may still have used it on its way out.
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

void HostedPlugin::startAudio()
{
    // A second start, or a component with no processor, does nothing.
    if (processor == nullptr || processing)
        return;

    constexpr int blockSize = 512;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    processor->setupProcessing (setup);
    {
        const HostCall call ("setActive");
        component->setActive (true);
    }
    processor->setProcessing (true);

    processing = true;
    audio = std::thread ([this] {
        // Holds four 512-sample blocks, two input channels followed by two output channels.
        std::vector<float> samples (4 * blockSize, 0.0f);
        float* inputs[] = { samples.data(), samples.data() + blockSize };
        float* outputs[] = { samples.data() + 2 * blockSize, samples.data() + 3 * blockSize };
        Vst::AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        while (processing)
        {
            // Only the inputs are cleared each round, so the plug-in always gets silence even if
            // it wrote into them.
            std::fill (samples.begin(), samples.begin() + 2 * blockSize, 0.0f);
            {
                const HostCall call ("process");
                processor->process (data);
            }
            // With a 5 ms pause, blocks arrive faster than the 10.7 ms that 512 samples last at 48
            // kHz.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
}

void HostedPlugin::stopAudio()
{
    if (! processing)
        return;
    // Clearing the flag lets the thread finish its current block, and join waits for it; only then
    // does processing stop and the component deactivate, so no process call overlaps them.
    processing = false;
    audio.join();
    processor->setProcessing (false);
    const HostCall call ("setActive");
    component->setActive (false);
}

bool HostedPlugin::openEditor()
{
    if (view != nullptr)
        return true;

    // The display opens once and is reused by every later editor until destruction.
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return false;

    window = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 1054, 663, 0, 0, 0);
    XMapWindow (x, window);
    XFlush (x);

    view = controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;

    // The frame is set before attached, so the plug-in can reach the run loop while it attaches.
    view->setFrame (&frame);
    const HostCall call ("attached");
    return view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultOk;
}

void HostedPlugin::closeEditor()
{
    if (view == nullptr)
        return;

    {
        const HostCall call ("removed");
        view->removed();
    }
    // The frame is cleared only after removed, so the plug-in can still unregister its handlers
    // through it.
    view->setFrame (nullptr);
    view->release();
    view = nullptr;

    // After destroyFrame, window is already 0, so only the view is removed.
    if (window != 0)
    {
        auto* x = static_cast<Display*> (display);
        XDestroyWindow (x, window);
        XFlush (x);
        window = 0;
    }
}

std::pair<int, int> HostedPlugin::editorSize()
{
    ViewRect size;
    // Reads {0, 0} with no view or when the view cannot report its size.
    if (view == nullptr || view->getSize (&size) != kResultTrue)
        return { 0, 0 };
    return { size.getWidth(), size.getHeight() };
}

unsigned long HostedPlugin::viewableEditorWindow()
{
    auto* x = static_cast<Display*> (display);
    if (x == nullptr || window == 0)
        return 0;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long viewable = 0;
    // The first child is taken to be the plug-in's window; IsViewable requires it and every
    // ancestor to be mapped.
    if (XQueryTree (x, window, &root, &parent, &children, &count) != 0 && count > 0)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (x, children[0], &attributes) != 0 && attributes.map_state == IsViewable)
            viewable = children[0];
    }
    if (children != nullptr)
        XFree (children);
    return viewable;
}

void HostedPlugin::sendXEmbed (XEmbedMessage message)
{
    auto* x = static_cast<Display*> (display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    // Addressed to 0 when the plug-in's window is not yet viewable.
    event.xclient.window = viewableEditorWindow();
    event.xclient.message_type = XInternAtom (x, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[3] = (long) window; // the embedder, which XEMBED_EMBEDDED_NOTIFY names
    XSendEvent (x, event.xclient.window, False, NoEventMask, &event);
    // XSync waits until the server has handled the request, so any error it raises has arrived
    // before this returns.
    XSync (x, False);
}

void HostedPlugin::focusEditor()
{
    auto* x = static_cast<Display*> (display);
    XSetInputFocus (x, viewableEditorWindow(), RevertToParent, CurrentTime);
    XSync (x, False);
}

void HostedPlugin::moveFrame()
{
    auto* x = static_cast<Display*> (display);
    XMoveWindow (x, window, 20, 10);
    XSync (x, False);
}

void HostedPlugin::destroyFrame()
{
    auto* x = static_cast<Display*> (display);
    XDestroyWindow (x, window);
    XSync (x, False);
    // Zeroing the window keeps closeEditor from destroying it a second time.
    window = 0;
}

void HostedPlugin::showEditorWindow (bool shown)
{
    if (view == nullptr)
        return;

    auto* x = static_cast<Display*> (display);
    if (shown)
        XMapWindow (x, window);
    else
        XUnmapWindow (x, window);
    XFlush (x);
}

void HostedPlugin::turnMessageLoopFor (int milliseconds)
{
    // Without a view no run loop is registered, so this only sleeps while the plug-in's own thread
    // works.
    if (view != nullptr)
        frame.turnFor (milliseconds);
    else
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}

bool HostedPlugin::turnMessageLoopUntil (const std::function<bool()>& done)
{
    const auto giveUpAt = millisecondsNow() + 5000;
    // done is tested before every 10 ms turn, so a condition that already holds returns true at
    // once; after 5 s the loop gives up.
    while (! done())
    {
        if ((int) (giveUpAt - millisecondsNow()) < 0)
            return false;
        turnMessageLoopFor (10);
    }
    return true;
}

int HostedPlugin::parameterCount()
{
    return controller->getParameterCount();
}

Vst::ParameterInfo HostedPlugin::parameterInfo (int index)
{
    // Zero-initialised, so an index the controller rejects yields an empty info.
    Vst::ParameterInfo info {};
    controller->getParameterInfo (index, info);
    return info;
}

Vst::ParamID HostedPlugin::programParameter()
{
    // Returns the first parameter flagged as the program change, or kNoParamId if there is none.
    for (int i = 0; i < parameterCount(); ++i)
        if ((parameterInfo (i).flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            return parameterInfo (i).id;
    return Vst::kNoParamId;
}

double HostedPlugin::controllerValue (Vst::ParamID id)
{
    return controller->getParamNormalized (id);
}

void HostedPlugin::setControllerValue (Vst::ParamID id, double value)
{
    const HostCall call ("setParamNormalized");
    controller->setParamNormalized (id, value);
}

std::vector<char> HostedPlugin::componentState()
{
    MemoryStream stream;
    {
        const HostCall call ("getState");
        component->getState (&stream);
    }
    return { stream.getData(), stream.getData() + stream.getSize() };
}

void HostedPlugin::restoreState (const std::vector<char>& block)
{
    MemoryStream stream;
    int32 written = 0;
    stream.write (const_cast<char*> (block.data()), (int32) block.size(), &written);

    // Both parts read the same bytes: the stream is rewound before each reader, since the previous
    // one leaves it at the end.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    {
        const HostCall call ("setState");
        component->setState (&stream);
    }
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    {
        const HostCall call ("setComponentState");
        controller->setComponentState (&stream);
    }
}
} // namespace sdkhost
