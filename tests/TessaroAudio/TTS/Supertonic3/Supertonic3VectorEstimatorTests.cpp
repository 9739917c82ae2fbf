/*
 * Checks how Supertonic3VectorEstimator choices name their download variants and compare for
 * equality, and that each quantization converts to and from its raw string.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VectorEstimator.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;

TEST(Supertonic3VectorEstimatorTest, DownloadVariantsNameKindAndQuantization) {
  EXPECT_EQ(VE::dynamic(Q::int6).downloadVariant(), "dyn-int6");
  EXPECT_EQ(VE::dynamic(Q::int8).downloadVariant(), "dyn-int8");
  EXPECT_EQ(VE::aneBucketed(Q::int8).downloadVariant(), "ane-int8");
  // The default choice is the ANE-bucketed int4 estimator.
  EXPECT_EQ(VE::defaultChoice().downloadVariant(), "ane-int4");
  // The fp16 dynamic estimator has no download variant.
  EXPECT_EQ(VE::fp16Dynamic().downloadVariant(), std::nullopt);
}

TEST(Supertonic3VectorEstimatorTest, EqualityComparesKindAndQuantization) {
  EXPECT_NE(VE::dynamic(Q::int4), VE::aneBucketed(Q::int4));
  EXPECT_NE(VE::dynamic(Q::int4), VE::dynamic(Q::int8));
  EXPECT_EQ(VE::aneBucketed(Q::int4), VE::defaultChoice());
  // An fp16Dynamic value built with int8 compares equal to fp16Dynamic().
  EXPECT_EQ((VE{VE::Kind::fp16Dynamic, Q::int8}), VE::fp16Dynamic());
}

TEST(Supertonic3VectorEstimatorTest, QuantizationsRoundTripTheirRawValues) {
  std::vector<std::string> raws;
  for (auto q : Supertonic3Quantizations::allCases) {
    raws.emplace_back(Supertonic3Quantizations::rawValue(q));
    EXPECT_EQ(Supertonic3Quantizations::fromRawValue(raws.back()), q);
  }
  // allCases runs int8, int6, int4 in that order.
  EXPECT_EQ(raws, (std::vector<std::string>{"int8", "int6", "int4"}));
  // Parsing the raw value is case-sensitive.
  EXPECT_EQ(Supertonic3Quantizations::fromRawValue("INT8"), std::nullopt);
}

}  // namespace
}  // namespace tessaro
