#pragma once
// A feature provider over a fixed map of feature values, for handing one
// model's output to the next without copying arrays.

#include "platform/ml/FeatureProvider.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class ZeroCopyDiarizerFeatureProvider final : public platform::ml::FeatureProvider {
public:
  using Features = std::map<std::string, platform::ml::FeatureValue, std::less<>>;

  explicit ZeroCopyDiarizerFeatureProvider(Features features) : features_(std::move(features)) {}

  std::set<std::string> featureNames() const override;
  std::optional<platform::ml::FeatureValue> featureValue(std::string_view name) const override;

  // `additionalFeatures` plus the feature `outputName` of `source` under the
  // name `to`; nullopt when `source` has no such feature.
  static std::optional<ZeroCopyDiarizerFeatureProvider> chain(const platform::ml::FeatureProvider& source,
                                                              std::string_view outputName, const std::string& to,
                                                              Features additionalFeatures);

  // One provider per pair of the two lists (as many as the shorter has), each
  // holding "waveform" and "mask".
  static platform::ml::ArrayBatchProvider batchProvider(const std::vector<platform::ml::MultiArray>& waveforms,
                                                        const std::vector<platform::ml::MultiArray>& masks);

private:
  Features features_;
};

}  // namespace tessaro
