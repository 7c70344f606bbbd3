// Snapshot mode: the environment sets up a fresh editor and has it write a picture of itself.
#include "NimbraEditor.h"

#include "SnapshotMode.h"

#include <iostream>

void NimbraEditor::startSnapshotMode()
{
    const auto request = zr::nb::ui::readSnapshotRequest();
    if (! request)
        return;

    // The steps run on the message thread after the editor may have closed: each checks first.
    const juce::Component::SafePointer<NimbraEditor> safeThis (this);

    if (request->freezeAt >= 0.0)
        juce::Timer::callAfterDelay (request->freezeDelayMs(), [safeThis]
        {
            if (safeThis == nullptr)
                return;
            if (auto* freeze = safeThis->processorRef.apvts.getParameter ("freeze"))
                freeze->setValueNotifyingHost (1.0f);
        });

    juce::Timer::callAfterDelay (zr::nb::ui::SnapshotRequest::setUpDelayMs, [safeThis, request = *request]
    {
        if (safeThis == nullptr)
            return;
        if (request.preset >= 0)
            safeThis->processorRef.loadPreset (request.preset);
        safeThis->setPage (request.page);
        if (request.manual)
            safeThis->showManual (true);
    });

    juce::Timer::callAfterDelay (request->pictureDelayMs(), [safeThis, request = *request]
    {
        if (safeThis != nullptr)
            safeThis->writeSnapshot (request.path, request.manual);
    });
}

void NimbraEditor::writeSnapshot (const juce::String& path, bool manualFlag)
{
    juce::Component& subject = manualFlag && manual != nullptr ? static_cast<juce::Component&> (*this) : backdrop;
    const auto image = subject.createComponentSnapshot (subject.getLocalBounds(), true, 2.0f);

    // A relative path counts from the working directory, as it would for any other program.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! zr::nb::ui::writePngReplacing (image, target))
        std::cerr << "Nimbra: the snapshot could not be written to " << target.getFullPathName() << std::endl;
}
