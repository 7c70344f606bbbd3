// Plate reverb: its scaled lengths, when an impulse first arrives, how long the tail rings, and
// that clearing it leaves nothing behind.

#include "AllocationCounter.h"
#include "EffectTestSupport.h"
#include "PlateReverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using nimbra::PlateReverb;
using namespace nimbra::test;

namespace
{
// NaN and infinity are fed to the reverb as a last input before clear, in the instantiation at the
// end of the file.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Returns a reverb already prepared for the given rate, by value, so each test starts from a
// freshly prepared instance; prepare has to come before lengths are read or audio is processed.
PlateReverb preparedReverb (float rate)
{
    PlateReverb reverb;
    reverb.prepare (rate);
    return reverb;
}

TEST (PlateReverb, EveryDelayIsItsReferenceLengthAtTheReferenceRate)
{
    // At the reference rate nothing is scaled, so every length, tap and the excursion must equal
    // its reference value exactly.
    const auto reverb = preparedReverb (PlateReverb::referenceRate);

    using Lengths = std::array<int, 12>;
    using Taps = std::array<int, PlateReverb::tapCount>;
    EXPECT_EQ (reverb.delayLengths(), (Lengths { 142, 107, 379, 277, 672, 4453, 1800, 3720, 908, 4217, 2656, 3163 }));
    EXPECT_EQ (reverb.leftTaps(), (Taps { 266, 2974, 1913, 1996, 1990, 187, 1066 }));
    EXPECT_EQ (reverb.rightTaps(), (Taps { 353, 3627, 1228, 2673, 2111, 335, 121 }));
    EXPECT_EQ (reverb.modulationExcursion(), 16.0f);
}

// Truncates the rate to an integer and appends "_Hz", e.g. 44100.0f becomes 44100_Hz, since gtest
// parameter names may hold only letters, digits and underscores.
std::string rateName (float rate) { return std::to_string (static_cast<int> (rate)) + "_Hz"; }

// One rate with the expected length of delay 5, which is 4453 samples at the reference rate, and
// the expected modulation excursion, which is 16 there.
struct ScaledCase
{
    float rate;
    int leftFirstDelay;
    float excursion;
};

using ReverbScaling = ::testing::TestWithParam<ScaledCase>;

TEST_P (ReverbScaling, LengthsScaleWithTheRateRoundedToTheNearestSample)
{
    const auto& c = GetParam();
    const auto reverb = preparedReverb (c.rate);
    // The length is 4453 times rate over reference rate, rounded to the nearest sample, so 7181.96
    // becomes 7182 at 48 kHz rather than being truncated to 7181.
    EXPECT_EQ (reverb.delayLengths()[5], c.leftFirstDelay);
    EXPECT_EQ (reverb.modulationExcursion(), c.excursion);
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverbScaling,
                          ::testing::Values (ScaledCase { 48000.0f, 7182, 26.0f }, // 7181.96 and 25.8
                                             ScaledCase { 44100.0f, 6598, 24.0f }, // 6598.46 and 23.7
                                             ScaledCase { 96000.0f, 14364, 52.0f }), // 14363.9 and 51.6
                          [] (const auto& info) { return rateName (info.param.rate); });

// For one rate, the expected index of the first sample above zero on each side after an impulse.
struct ArrivalCase
{
    float rate;
    long left;  // predelay plus the first left tap, less one sample for each read after writing
    // At the reference rate the first right tap is 353, so 352 follows the same one-sample rule as
    // the left tap's 266 becoming 265.
    long right;
};

using ReverbArrival = ::testing::TestWithParam<ArrivalCase>;

TEST_P (ReverbArrival, AnImpulseReachesEachSideThroughItsFirstTap)
{
    const auto& c = GetParam();
    auto reverb = preparedReverb (c.rate);
    // A 4000-sample click is longer than the latest expected arrival, 1143 samples at 48 kHz; the
    // first of the three values is the size, as the decay test varies it.
    const Stereo tail = addedBy (reverb, click (4000), 0.6f, 0.4f, 1.0f);

    EXPECT_EQ (firstAbove (tail.left, 0.0f), c.left);
    EXPECT_EQ (firstAbove (tail.right, 0.0f), c.right);
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverbArrival,
                          ::testing::Values (ArrivalCase { 48000.0f, 575 + 428, 575 + 568 },
                                             ArrivalCase { PlateReverb::referenceRate, 356 + 265, 356 + 352 }),
                          [] (const auto& info) { return rateName (info.param.rate); });

/** Energy of both channels in consecutive windows. */
std::vector<double> windowEnergies (const Stereo& s, size_t window)
{
    std::vector<double> energies;
    // Only whole windows are kept: a trailing partial window is dropped, and a signal shorter than
    // one window gives no energies.
    for (size_t begin = 0; begin + window <= s.size(); begin += window)
    {
        double e = 0.0;
        for (size_t i = begin; i < begin + window; ++i)
            e += static_cast<double> (s.left[i]) * s.left[i] + static_cast<double> (s.right[i]) * s.right[i];
        energies.push_back (e);
    }
    return energies;
}

/** Mean change of log energy per window over the tail, leaving out the first window, where the
    tank is still filling. */
double decayPerWindow (const std::vector<double>& energies)
{
    // Needs at least three windows and positive energies for the logs; with the eight windows used
    // below it is the log drop from window 1 to window 7 divided by six, and a slower decay gives
    // a value nearer zero.
    return (std::log (energies.back()) - std::log (energies[1])) / static_cast<double> (energies.size() - 2);
}

TEST (PlateReverb, LargerSizeRingsLongerAndEveryTailDecays)
{
    constexpr float rate = 48000.0f;
    // 24000 samples is half a second at 48 kHz, and click (8 * window) yields eight windows.
    constexpr size_t window = 24000;
    // Starting at minus infinity lets the first size pass the comparison whatever its decay.
    double previousDecay = -std::numeric_limits<double>::infinity();

    for (float size : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        auto reverb = preparedReverb (rate);
        const auto energies = windowEnergies (addedBy (reverb, click (8 * window), size, 0.4f, 1.0f), window);

        // Each window must hold less energy than the one before, window 1 against window 0
        // included.
        for (size_t w = 1; w < energies.size(); ++w)
            EXPECT_LT (energies[w], energies[w - 1]) << "size " << size << ", window " << w;

        const double decay = decayPerWindow (energies);
        // Each larger size must decay more slowly than the previous one, so its mean log change
        // per window is less negative.
        EXPECT_GT (decay, previousDecay) << "size " << size;
        previousDecay = decay;
    }
}

using ReverbClear = ::testing::TestWithParam<float>;

TEST_P (ReverbClear, SilenceInGivesSilenceOutAfterClear)
{
    auto reverb = preparedReverb (48000.0f);
    // One second of noise fills the tank before the chosen value is placed in it.
    Stereo before = noise (48000, 1, 0.5f);
    before.left[1000] = GetParam(); // the kind of value the engine's recovery clears up after
    addedBy (reverb, before, 1.0f, 0.0f, 1.0f);

    // After clear nothing of the noise or the placed value may remain: three seconds of silence in
    // must come out silent on both sides.
    reverb.clear();
    const Stereo after = addedBy (reverb, Stereo (3 * 48000), 1.0f, 0.0f, 1.0f);

    EXPECT_TRUE (isSilent (after.left));
    EXPECT_TRUE (isSilent (after.right));
}

INSTANTIATE_TEST_SUITE_P (LastInput, ReverbClear, ::testing::Values (0.25f, 1.0e6f, nan, inf));

TEST (PlateReverb, ProcessingAllocatesNothing)
{
    auto reverb = preparedReverb (48000.0f);
    Stereo wet = noise (512, 1, 0.5f);

    // The counter is created after prepare, so only allocations made during the 100 process calls
    // are counted.
    AllocationCounter allocations;
    for (int block = 0; block < 100; ++block)
        reverb.process (wet.left.data(), wet.right.data(), 512, 0.8f, 0.3f, 0.5f);
    EXPECT_EQ (allocations.count(), 0);
}

} // namespace
