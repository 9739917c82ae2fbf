/*
 * Exposes a fixed name-to-value map through the platform feature-provider interface, so one
 * model's named output can be passed to another model as input under a new name. chain() reads one
 * feature from a source and adds it to extra features. batchProvider() pairs waveform and mask
 * arrays into one provider per pair and wraps them all in a batch.
 */
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <memory>

namespace tessaro {

std::set<std::string> ZeroCopyDiarizerFeatureProvider::featureNames() const {
  std::set<std::string> names;
  for (const auto& [name, value] : features_) names.insert(name);
  return names;
}

std::optional<platform::ml::FeatureValue> ZeroCopyDiarizerFeatureProvider::featureValue(std::string_view name) const {
  // The map's std::less<> comparator lets the string_view be looked up without building a
  // std::string.
  auto it = features_.find(name);
  if (it == features_.end()) return std::nullopt;
  return it->second;
}

std::optional<ZeroCopyDiarizerFeatureProvider> ZeroCopyDiarizerFeatureProvider::chain(
    const platform::ml::FeatureProvider& source, std::string_view outputName, const std::string& to,
    Features additionalFeatures) {
  auto value = source.featureValue(outputName);
  if (!value) return std::nullopt;
  additionalFeatures.insert_or_assign(to, *value);
  return ZeroCopyDiarizerFeatureProvider(std::move(additionalFeatures));
}

platform::ml::ArrayBatchProvider ZeroCopyDiarizerFeatureProvider::batchProvider(
    const std::vector<platform::ml::MultiArray>& waveforms, const std::vector<platform::ml::MultiArray>& masks) {
  std::vector<std::shared_ptr<const platform::ml::FeatureProvider>> providers;
  // With 3 waveforms and 2 masks, count is 2 and the third waveform is ignored.
  const std::size_t count = std::min(waveforms.size(), masks.size());
  for (std::size_t i = 0; i < count; ++i) {
    providers.push_back(std::make_shared<ZeroCopyDiarizerFeatureProvider>(
        Features{{"waveform", waveforms[i]}, {"mask", masks[i]}}));
  }
  return platform::ml::ArrayBatchProvider(std::move(providers));
}

}  // namespace tessaro
