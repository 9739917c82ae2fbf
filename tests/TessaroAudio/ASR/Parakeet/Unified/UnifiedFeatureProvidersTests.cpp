// The Unified model inputs: each provider answers exactly its named arrays.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedFeatureProviders.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

// A one-element float32 array holding `tag`, so each name can be checked to return its own array.
ml::MultiArray tagged(double tag) { return ml::MultiArray::fromValues({1}, ml::DataType::float32, {tag}); }

TEST(UnifiedFeatureProvidersTest, EachNameAnswersItsOwnArray) {
  const auto check = [](const ml::FeatureProvider& provider, const std::vector<std::pair<std::string, double>>& names) {
    std::set<std::string> expected;
    for (const auto& [name, tag] : names) {
      expected.insert(name);
      const auto array = provider.multiArray(name);
      ASSERT_TRUE(array) << name;
      EXPECT_EQ(array->value(0), tag) << name;
    }
    // The provider names exactly the expected features and no others.
    EXPECT_EQ(provider.featureNames(), expected);
    // "mel_lengths" is one letter off from "mel_length"; a name the provider does not hold gives
    // nullopt.
    EXPECT_EQ(provider.featureValue("mel_lengths"), std::nullopt);
  };
  check(UnifiedFeatureProviders::encoder(tagged(1), tagged(2)), {{"mel", 1}, {"mel_length", 2}});
  check(UnifiedFeatureProviders::decoder(tagged(1), tagged(2), tagged(3), tagged(4)),
        {{"targets", 1}, {"target_length", 2}, {"h_in", 3}, {"c_in", 4}});
  check(UnifiedFeatureProviders::jointDecision(tagged(1), tagged(2)), {{"encoder_step", 1}, {"decoder_step", 2}});
}

}  // namespace
