#pragma once
// The configuration the speech package loads its models with.

#include "platform/ml/ModelConfiguration.h"

namespace tessaro::MLModelConfigurationUtils {

// A new configuration on `computeUnits` that allows low-precision
// accumulation on the GPU. Every call returns an independent value.
platform::ml::ModelConfiguration defaultConfiguration(platform::ml::ComputeUnits computeUnits);

}  // namespace tessaro::MLModelConfigurationUtils
