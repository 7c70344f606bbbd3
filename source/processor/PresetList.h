#pragma once

#include "PresetEntry.h"

#include <memory>
#include <utility>
#include <vector>

/** The processor's presets in program order (the factory presets, then the user's) as one immutable
    snapshot: cheap to copy, and safe to keep and read on any thread while a newer list replaces it. */
class PresetList
{
public:
    explicit PresetList (std::vector<PresetEntry> entries = {})
        : shared (std::make_shared<const std::vector<PresetEntry>> (std::move (entries)))
    {
    }

    size_t size() const noexcept { return shared->size(); }
    bool empty() const noexcept { return shared->empty(); }
    const PresetEntry& operator[] (size_t index) const noexcept { return (*shared)[index]; }
    auto begin() const noexcept { return shared->begin(); }
    auto end() const noexcept { return shared->end(); }

    /** A list that several threads share is read and replaced only through these, each one step. */
    static PresetList atomicLoad (const PresetList& list)
    {
        return PresetList (std::atomic_load (&list.shared));
    }

    static void atomicStore (PresetList& list, PresetList newList)
    {
        std::atomic_store (&list.shared, std::move (newList.shared));
    }

private:
    explicit PresetList (std::shared_ptr<const std::vector<PresetEntry>> entries) : shared (std::move (entries)) {}

    std::shared_ptr<const std::vector<PresetEntry>> shared; // never null
};
