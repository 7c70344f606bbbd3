/*
 * Runs a freshly prepared engine in place on 200 blocks of a repeating pattern in [-0.5, 0.5),
 * requiring every output sample to be finite and at least one grain to be active at the end.
 */
#include "GrainEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (EngineSmoke, ProcessesNoiseIntoFiniteOutput)
{
    nimbra::GrainEngine engine;
    engine.prepare (48000.0, 512);
    std::vector<float> left (512), right (512);
    for (int block = 0; block < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = static_cast<float> ((i * 7919 + static_cast<size_t> (block)) % 97) / 97.0f - 0.5f;
        engine.process (left.data(), right.data(), left.data(), right.data(), 512, {});
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
    }
    EXPECT_GT (engine.activeGrains, 0);
}
