/*
 * These tests check two vector helpers: l2Normalize, which divides by the Euclidean norm with a
 * floor for tiny norms, and logSumExp, which must stay finite for large inputs and return minus
 * infinity for an empty list.
 */
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

TEST(VDSPOperationsTest, L2Normalize) {
  const auto unit = VDSPOperations::l2Normalize({3, 4});
  EXPECT_FLOAT_EQ(unit[0], 0.6f);
  EXPECT_FLOAT_EQ(unit[1], 0.8f);
  EXPECT_EQ(VDSPOperations::l2Normalize({0, 0}), (std::vector<float>{0, 0}));
  EXPECT_TRUE(VDSPOperations::l2Normalize({}).empty());
  // 1e-14 divided by the floor 1e-12 gives 0.01, rather than 1 as the true norm would.
  const auto tiny = VDSPOperations::l2Normalize({1e-14f, 0});
  EXPECT_FLOAT_EQ(tiny[0], 0.01f);  // the norm floor of 1e-12
  EXPECT_TRUE(std::isnan(VDSPOperations::l2Normalize({std::nanf(""), 1})[1]));
}

TEST(VDSPOperationsTest, LogSumExp) {
  EXPECT_EQ(VDSPOperations::logSumExp({}), -std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(VDSPOperations::logSumExp({0, 0}), std::log(2.0f));
  // exp(1000) overflows a float, yet the result must still be 1000 + ln 2.
  EXPECT_FLOAT_EQ(VDSPOperations::logSumExp({1000, 1000}), 1000 + std::log(2.0f));
  EXPECT_FLOAT_EQ(VDSPOperations::logSumExp({-3, 2, 0.5f}),
                  static_cast<float>(std::log(std::exp(-3.0) + std::exp(2.0) + std::exp(0.5))));
}

}  // namespace
}  // namespace tessaro
