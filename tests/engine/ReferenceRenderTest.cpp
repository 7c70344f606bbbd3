// Fingerprints of busy renders: any change to what the voices, the scheduler or the feedback path
// compute changes a fingerprint. The values were taken from the sample-by-sample voice loop that
// the grain-by-grain one replaced, so they prove the two render bit for bit the same.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

using namespace nimbra;
using namespace nimbra::test;

namespace
{
/** FNV-1a over the bit patterns of both channels. */
std::uint64_t fingerprint (const Stereo& s)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto* channel : { &s.left, &s.right })
    {
        for (const float x : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
                h = (h ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    }
    return h;
}

/** Samples [begin, end) of a signal. */
Stereo part (const Stereo& s, int begin, int end)
{
    Stereo p;
    p.left.assign (s.left.begin() + begin, s.left.begin() + end);
    p.right.assign (s.right.begin() + begin, s.right.begin() + end);
    return p;
}

struct Render
{
    const char* name;
    double rate;
    int samples;
    std::vector<int> spans;
    std::function<void (GrainEngine&)> configure;
    std::uint64_t expected;
    std::function<void (GrainEngine&)> halfway = {}; // a change made once half the input is through
};

void PrintTo (const Render& r, std::ostream* os) { *os << r.name; }

std::uint64_t renderFingerprint (const Render& r, VoiceBank::Kernel kernel)
{
    GrainEngine engine;
    r.configure (engine);
    engine.prepare (r.rate, testBlock);
    engine.voices.useKernel (kernel);
    const Stereo in = noise (r.samples, 5);
    if (! r.halfway)
        return fingerprint (run (engine, in, r.spans));

    const int half = r.samples / 2;
    Stereo out = run (engine, part (in, 0, half), r.spans);
    r.halfway (engine);
    const Stereo rest = run (engine, part (in, half, r.samples), r.spans);
    out.left.insert (out.left.end(), rest.left.begin(), rest.left.end());
    out.right.insert (out.right.end(), rest.right.begin(), rest.right.end());
    return fingerprint (out);
}

class ReferenceRender : public ::testing::TestWithParam<Render> {};
} // namespace

// Both builds of the voice loop: the baseline one and, where the processor has it, the AVX2 one.
TEST_P (ReferenceRender, MatchesTheSampleBySampleVoiceLoop)
{
    EXPECT_EQ (renderFingerprint (GetParam(), VoiceBank::Kernel::portable), GetParam().expected) << "portable";
    if (VoiceBank::wideKernelAvailable())
        EXPECT_EQ (renderFingerprint (GetParam(), VoiceBank::Kernel::wide), GetParam().expected) << "wide";
}

INSTANTIATE_TEST_SUITE_P (
    Engine, ReferenceRender,
    ::testing::Values (
        // Every voice busy, as in the benchmark.
        Render { "busy128", testRate, 48000, { 512 },
                 [] (GrainEngine& e) { e.settings.voices = 128; e.settings.density = 200.0f; e.settings.size = 2000.0f; },
                 9776993355554779350ull },
        // Feedback, random pitch, reversed grains, MIDI notes, LFOs, delay and reverb, in uneven spans.
        Render { "everything", testRate, 48000, { 512, 100, 7, 33 }, [] (GrainEngine& e) { makeBusy (e); },
                 9879447228985163383ull },
        // Grains right behind the record head with feedback: they read what this very sub-block records.
        Render { "at_the_head", testRate, 24000, { 512, 31 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.position = 0.0f; s.spray = 0.0005f; s.feedback = 0.8f; s.density = 400.0f;
                     s.size = 20.0f; s.pitchRand = 12.0f; s.reverse = 0.3f; s.voices = 128;
                     s.shape = 1.0f; s.skew = -1.0f; s.width = 2.0f; s.pan = 1.0f;
                 },
                 7953969574942372271ull },
        // The same without feedback: the input is recorded before the grains right behind the head play.
        Render { "at_the_head_dry", testRate, 24000, { 512, 31 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.position = 0.0f; s.spray = 0.0f; s.density = 400.0f; s.size = 20.0f;
                     s.pitchRand = 12.0f; s.reverse = 0.3f; s.voices = 128; s.width = 2.0f; s.pan = 1.0f;
                 },
                 3970014079960157249ull },
        // A 16008-sample ring at 1 kHz, played long enough that grains cross its end both ways.
        Render { "ring_wrap", 1000.0, 40000, { 64, 5 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.position = 3.0f; s.spray = 3.0f; s.size = 900.0f; s.density = 40.0f; s.pitchRand = 24.0f;
                     s.reverse = 0.5f; s.feedback = 0.3f; s.scan = 2.0f; s.shape = 0.0f; s.skew = 1.0f;
                 },
                 12436411472447864032ull },
        // Frozen from the start: nothing recorded, grains wrap around the silent ring.
        Render { "frozen", testRate, 24000, { 512 },
                 [] (GrainEngine& e) { e.settings.freeze = true; e.settings.density = 300.0f; e.settings.reverse = 0.5f; },
                 5505809831090207655ull },
        // Grains at the head with feedback while the head crosses the ring's end: they wait for it there.
        Render { "head_across_ring_end", 1000.0, 40000, { 64, 5 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.position = 0.0f; s.spray = 0.002f; s.feedback = 0.8f; s.density = 60.0f; s.size = 200.0f;
                     s.pitchRand = 12.0f; s.reverse = 0.3f; s.voices = 128; s.width = 2.0f; s.pan = 1.0f;
                 },
                 14985708370814108517ull },
        // Reversed grains at the oldest end of a full ring, where the head is about to write.
        Render { "oldest_end", 1000.0, 40000, { 64, 5 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.buffer = 16.0f; s.position = 16.0f; s.spray = 0.05f; s.density = 40.0f; s.size = 300.0f;
                     s.reverse = 1.0f; s.pitchRand = 12.0f;
                 },
                 16981545742833610812ull },
        // Frozen half way through: the grains play on over what was recorded.
        Render { "frozen_after_recording", testRate, 48000, { 512, 100 },
                 [] (GrainEngine& e)
                 {
                     auto& s = e.settings;
                     s.density = 300.0f; s.reverse = 0.5f; s.pitchRand = 12.0f; s.buffer = 0.5f;
                 },
                 12289676544329085303ull, [] (GrainEngine& e) { e.settings.freeze = true; } }));
