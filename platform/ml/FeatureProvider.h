#pragma once
// Named inputs and outputs of a prediction.

#include "platform/ml/FeatureValue.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ml {

// Answers the names of its features and the value of a feature by name. A
// model may ask from any thread; providers handed to concurrent predictions
// must answer concurrently (the ones here do, being immutable while used).
class FeatureProvider {
public:
  virtual ~FeatureProvider() = default;
  virtual std::set<std::string> featureNames() const = 0;
  // The value, or nullopt when the provider has no feature of that name.
  virtual std::optional<FeatureValue> featureValue(std::string_view name) const = 0;

  // The multi-array under `name`, or nullopt when missing or not an array.
  std::optional<MultiArray> multiArray(std::string_view name) const;
};

// A provider over a map of name → value. Prediction outputs are returned as one.
class DictionaryFeatureProvider final : public FeatureProvider {
public:
  using Dictionary = std::map<std::string, FeatureValue, std::less<>>;

  DictionaryFeatureProvider() = default;
  explicit DictionaryFeatureProvider(Dictionary features) : features_(std::move(features)) {}
  DictionaryFeatureProvider(std::initializer_list<std::pair<const std::string, FeatureValue>> features)
      : features_(features) {}

  std::set<std::string> featureNames() const override;
  std::optional<FeatureValue> featureValue(std::string_view name) const override;

  // Adds or replaces one feature.
  void set(std::string name, FeatureValue value);
  void erase(std::string_view name);
  const Dictionary& dictionary() const { return features_; }

private:
  Dictionary features_;
};

// A sequence of input providers for a batch prediction.
class BatchProvider {
public:
  virtual ~BatchProvider() = default;
  virtual int64_t count() const = 0;
  // 0 ≤ index < count().
  virtual const FeatureProvider& features(int64_t index) const = 0;
};

class ArrayBatchProvider final : public BatchProvider {
public:
  ArrayBatchProvider() = default;
  explicit ArrayBatchProvider(std::vector<std::shared_ptr<const FeatureProvider>> providers);
  explicit ArrayBatchProvider(std::vector<DictionaryFeatureProvider> providers);

  int64_t count() const override { return static_cast<int64_t>(providers_.size()); }
  // Throws MLError(outOfBounds) for an index outside 0…count()-1.
  const FeatureProvider& features(int64_t index) const override;

private:
  std::vector<std::shared_ptr<const FeatureProvider>> providers_;
};

}  // namespace platform::ml
