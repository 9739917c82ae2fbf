/*
 * Checks that defaultConfiguration builds a fresh value on each call, with the requested compute
 * units and low-precision GPU accumulation turned on.
 */
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(DefaultModelConfigurationTest, EachCallIsIndependentAndAllowsLowPrecisionOnGPU) {
  using platform::ml::ComputeUnits;
  auto first = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
  const auto second = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(first.computeUnits, ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(first.allowLowPrecisionAccumulationOnGPU);
  // Changing `first` after `second` was made must leave `second` untouched, so the two calls share
  // no state.
  first.computeUnits = ComputeUnits::cpuOnly;
  first.allowLowPrecisionAccumulationOnGPU = false;
  EXPECT_EQ(second.computeUnits, ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(second.allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuOnly).computeUnits, ComputeUnits::cpuOnly);
}

}  // namespace
}  // namespace tessaro
