#include "platform/ml/FeatureProvider.h"

#include "platform/ml/MLError.h"

namespace platform::ml {

std::optional<MultiArray> FeatureProvider::multiArray(std::string_view name) const {
  auto value = featureValue(name);
  if (!value || value->multiArray() == nullptr) return std::nullopt;
  return *value->multiArray();
}

std::set<std::string> DictionaryFeatureProvider::featureNames() const {
  std::set<std::string> names;
  for (const auto& [name, value] : features_) names.insert(name);
  return names;
}

std::optional<FeatureValue> DictionaryFeatureProvider::featureValue(std::string_view name) const {
  auto it = features_.find(name);
  if (it == features_.end()) return std::nullopt;
  return it->second;
}

void DictionaryFeatureProvider::set(std::string name, FeatureValue value) {
  features_.insert_or_assign(std::move(name), std::move(value));
}

void DictionaryFeatureProvider::erase(std::string_view name) {
  auto it = features_.find(name);
  if (it != features_.end()) features_.erase(it);
}

ArrayBatchProvider::ArrayBatchProvider(std::vector<std::shared_ptr<const FeatureProvider>> providers)
    : providers_(std::move(providers)) {
  for (const auto& provider : providers_) {
    if (!provider) throw MLError(MLError::Code::invalidArgument, "a batch holds no provider at some index");
  }
}

ArrayBatchProvider::ArrayBatchProvider(std::vector<DictionaryFeatureProvider> providers) {
  providers_.reserve(providers.size());
  for (auto& provider : providers) {
    providers_.push_back(std::make_shared<DictionaryFeatureProvider>(std::move(provider)));
  }
}

const FeatureProvider& ArrayBatchProvider::features(int64_t index) const {
  if (index < 0 || index >= count()) {
    throw MLError(MLError::Code::outOfBounds,
                  "batch index " + std::to_string(index) + " outside a batch of " + std::to_string(count()));
  }
  return *providers_[static_cast<std::size_t>(index)];
}

}  // namespace platform::ml
