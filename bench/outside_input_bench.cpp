// Time to restore a saved state and to scan a user preset folder: the largest state still read,
// states refused whole, a folder of 10,000 presets and one of 200 bloated files. Nothing a host or
// user hands over may stall a restore or the plug-in's construction, or fill its memory.

#include "HostileInputs.h"
#include "NimbraProcessor.h"
#include "ParamSpecs.h"
#include "PresetFormat.h"
#include "PresetLibrary.h"
#include "StateBlockReader.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace
{
std::string realStateText (NimbraProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

/** A real state padded with unknown elements to just under the largest text still read. */
std::string largestReadableState (const std::string& real)
{
    const std::string junk = "<Junk a=\"0123456789\"/>";
    const auto end = real.rfind ("</Nimbra>");
    const auto count = (int) ((largestStateText - real.size()) / junk.size());
    return real.substr (0, end) + hostile::repeated (junk, count) + "</Nimbra>";
}

void restore (benchmark::State& state, const std::function<std::string (const std::string&)>& makeText)
{
    NimbraProcessor processor;
    const auto block = hostile::stateBlock (makeText (realStateText (processor)));
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
    state.counters["bytes"] = (double) block.getSize();
}

juce::File makeBenchFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("nimbra_bench_presets_" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

/** Bytes of heap in use, as the allocator counts them. */
double heapBytesInUse()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

void scanTenThousandPresets (benchmark::State& state)
{
    const auto folder = makeBenchFolder();

    std::vector<float> values;
    for (const auto& definition : paramSpecs())
        values.push_back (0.5f * (definition.min + definition.max));
    for (int i = 0; i < 10000; ++i)
    {
        const auto name = "Preset " + juce::String (i);
        folder.getChildFile (name + ".json").replaceWithText (userPresetText (name, values));
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (readUserPresets (folder).size());
    folder.deleteRecursively();
}

/** 200 files within every bound of the preset reader, each an array of 60,000 empty objects: the
    time of one scan, and the memory that the list it gives holds. */
void scanBloatedPresets (benchmark::State& state)
{
    const auto folder = makeBenchFolder();
    const auto text = "[" + hostile::repeated ("{},", 59999) + "{}]";
    for (int i = 0; i < 200; ++i)
        folder.getChildFile ("Bloated " + juce::String (i) + ".json").replaceWithData (text.data(), text.size());

    double keptBytes = 0.0;
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        const auto entries = readUserPresets (folder);
        keptBytes = heapBytesInUse() - before;
        benchmark::DoNotOptimize (entries.size());
    }
    state.counters["kept_MB"] = keptBytes / (1 << 20);
    folder.deleteRecursively();
}
} // namespace

BENCHMARK_CAPTURE (restore, real_state, [] (const std::string& real) { return real; })->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restore, largest_read_state, largestReadableState)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restore, refused_50MB_of_junk, [] (const std::string& real) {
    return real.substr (0, real.rfind ("</Nimbra>")) + hostile::repeated ("<Junk a=\"0123456789\"/>", 2300000) + "</Nimbra>";
})->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (restore, refused_20000_deep, [] (const std::string&) {
    return "<Nimbra>" + hostile::repeated ("<a>", 20000) + hostile::repeated ("</a>", 20000) + "</Nimbra>";
})->Unit (benchmark::kMillisecond);
BENCHMARK (scanTenThousandPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (scanBloatedPresets)->Unit (benchmark::kMillisecond)->Iterations (3);
