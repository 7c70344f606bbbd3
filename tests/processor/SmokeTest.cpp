/*
 * Checks that a newly constructed processor has two input and two output channels.
 */
#include "NimbraProcessor.h"
#include <gtest/gtest.h>

TEST (ProcessorSmoke, ConstructsWithStereoBuses)
{
    NimbraProcessor processor;
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
