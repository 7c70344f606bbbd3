#pragma once

#include "ParamSpecs.h"

/** The host-facing text of a continuous or integer parameter's value, given in the row's own units. */
juce::String formatParamValue (const ParamSpec& definition, float value);
