#pragma once
// The tensor names of the two transformer models (conditioning and FlowLM
// step): per-layer cache and position outputs, and for FlowLM the transformer
// output and the end-of-speech logit. The standard exports number their
// outputs without saying which is which, so discover() picks them by declared
// shape and orders them by the numbers in their names; the neural-engine
// exports use the fixed names of aneKeys(). An immutable value, computed once
// per model load.

#include "platform/ml/Model.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct PocketTtsLayerKeys {
  enum class ModelKind { cond, flowlm };

  // what() is the message; the payload is kept for callers that inspect it.
  class DiscoveryError : public std::runtime_error {
  public:
    enum class Kind { shapeMismatch, positionMismatch, missingFlowLMOutputs };

    static DiscoveryError shapeMismatch(const std::string& modelName, int64_t expectedLayers, int64_t actualCaches);
    static DiscoveryError positionMismatch(const std::string& modelName, int64_t cacheCount, int64_t positionCount);
    static DiscoveryError missingFlowLMOutputs(const std::string& modelName, bool hasTransformer, bool hasEos);

    Kind kind() const { return kind_; }
    const std::string& modelName() const { return modelName_; }

  private:
    DiscoveryError(Kind kind, const std::string& message, std::string modelName)
        : std::runtime_error(message), kind_(kind), modelName_(std::move(modelName)) {}
    Kind kind_;
    std::string modelName_;
  };

  // In layer order.
  std::vector<std::string> cacheKeys;
  // Separate value caches; only the fixed-name key sets have them.
  std::optional<std::vector<std::string>> vCacheKeys;
  std::vector<std::string> positionKeys;
  // FlowLM only.
  std::optional<std::string> transformerOut;
  std::optional<std::string> eosLogit;

  bool operator==(const PocketTtsLayerKeys&) const = default;

  // Files the model's multi-array outputs by declared shape: [2, 1, 512, 16, 64]
  // caches, [1] positions, [1, 1, 1024] the transformer output, [1, 1, 1] the
  // end-of-speech logit (the last one met wins for those two). Caches are
  // ordered by the layer their "new_cache_<n>_" name gives, positions by the
  // trailing number of their names. Throws DiscoveryError when the counts
  // differ from `expectedLayers` or a FlowLM output is missing; a cond model's
  // transformer and end-of-speech names are dropped.
  static PocketTtsLayerKeys discover(const platform::ml::Model& model, ModelKind kind, int64_t expectedLayers,
                                     const std::string& modelName);
  static PocketTtsLayerKeys discover(const platform::ml::ModelDescription& description, ModelKind kind,
                                     int64_t expectedLayers, const std::string& modelName);

  // "new_k_cache<i>", "new_v_cache<i>", "new_position<i>" for i below `layers`;
  // FlowLM adds "transformer_out" and "is_eos".
  static PocketTtsLayerKeys aneKeys(int layers, ModelKind kind);

  // The longest run of Unicode numeric characters ending the text, read as a
  // decimal integer; nullopt when there is none, when it holds a numeral
  // outside ASCII, or when it does not fit 64 bits.
  static std::optional<int64_t> trailingNumber(std::string_view text);

  // Sorts names ascending by `key` (no key counts as the largest integer),
  // equal keys by ascending text.
  template <typename KeyFunction>
  static void sortByKey(std::vector<std::string>& names, KeyFunction key);

private:
  // "new_cache_<n>_…" → (n − 1) / 2, truncating toward zero.
  static std::optional<int64_t> cacheLayerIndex(std::string_view name);
};

template <typename KeyFunction>
void PocketTtsLayerKeys::sortByKey(std::vector<std::string>& names, KeyFunction key) {
  struct Entry {
    int64_t key;
    std::string name;
  };
  std::vector<Entry> entries;
  entries.reserve(names.size());
  for (auto& name : names) {
    const std::optional<int64_t> found = key(name);
    entries.push_back({found.value_or(INT64_MAX), std::move(name)});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(entries[i].name);
}

}  // namespace tessaro
