/*
 * Finds the output names through which a conditioning or FlowLM transformer model returns its
 * per-layer caches and positions, and for FlowLM also its transformer output and end-of-speech
 * logit. discover reads a model description and files each multi-array output by exact declared
 * shape against the fixed shapes below. It then orders caches and positions with sortByKey, using
 * numbers parsed from their names, and checks both counts against the expected layer count.
 * aneKeys instead builds fixed names without looking at any model. Failures are DiscoveryError
 * values from three factories, each carrying the model name.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"

#include "TessaroAudio/Shared/DecimalText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tessaro {
namespace {

// Matching is exact. A model with a different cache length or head layout files no cache keys, and
// discover then throws shapeMismatch.
const std::vector<int64_t> unsplitCacheShape{2, 1, 512, 16, 64};
const std::vector<int64_t> positionShape{1};
const std::vector<int64_t> transformerShape{1, 1, 1024};
const std::vector<int64_t> eosShape{1, 1, 1};

}  // namespace

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::shapeMismatch(const std::string& modelName,
                                                                                     int64_t expectedLayers,
                                                                                     int64_t actualCaches) {
  return DiscoveryError(Kind::shapeMismatch,
                        "PocketTTS layer-key discovery on " + modelName + ": expected " +
                            std::to_string(expectedLayers) + " cache outputs, found " + std::to_string(actualCaches),
                        modelName);
}

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::positionMismatch(const std::string& modelName,
                                                                                        int64_t cacheCount,
                                                                                        int64_t positionCount) {
  // This is thrown only after the cache count has matched expectedLayers, so the cache figure in
  // the message is the real count.
  return DiscoveryError(Kind::positionMismatch,
                        "PocketTTS layer-key discovery on " + modelName + ": " + std::to_string(cacheCount) +
                            " cache outputs but " + std::to_string(positionCount) + " position outputs",
                        modelName);
}

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::missingFlowLMOutputs(const std::string& modelName,
                                                                                            bool hasTransformer,
                                                                                            bool hasEos) {
  return DiscoveryError(Kind::missingFlowLMOutputs,
                        "PocketTTS " + modelName + " missing flowlm outputs (transformer=" +
                            (hasTransformer ? "true" : "false") + ", eos=" + (hasEos ? "true" : "false") + ")",
                        modelName);
}

PocketTtsLayerKeys PocketTtsLayerKeys::discover(const platform::ml::Model& model, ModelKind kind,
                                                int64_t expectedLayers, const std::string& modelName) {
  return discover(model.modelDescription(), kind, expectedLayers, modelName);
}

PocketTtsLayerKeys PocketTtsLayerKeys::discover(const platform::ml::ModelDescription& description, ModelKind kind,
                                                int64_t expectedLayers, const std::string& modelName) {
  PocketTtsLayerKeys keys;
  for (const auto& output : description.outputs) {
    // Outputs without a multi-array constraint are never filed, whatever their name.
    if (!output.multiArrayConstraint) continue;
    const auto& shape = output.multiArrayConstraint->shape;
    if (shape == unsplitCacheShape) {
      keys.cacheKeys.push_back(output.name);
    } else if (shape == positionShape) {
      keys.positionKeys.push_back(output.name);
    } else if (shape == transformerShape) {
      // A later output with the same shape overwrites an earlier one.
      keys.transformerOut = output.name;
    } else if (shape == eosShape) {
      keys.eosLogit = output.name;
    }
  }
  // For example "new_cache_3_a" and "new_cache_1_a" end up as "_1" first, then "_3". Names that
  // yield no index sort after all indexed ones.
  sortByKey(keys.cacheKeys, [](const std::string& name) { return cacheLayerIndex(name); });
  sortByKey(keys.positionKeys, [](const std::string& name) { return trailingNumber(name); });
  const auto caches = static_cast<int64_t>(keys.cacheKeys.size());
  const auto positions = static_cast<int64_t>(keys.positionKeys.size());
  // Caches are checked first, so positionMismatch only occurs once the cache count is right.
  if (caches != expectedLayers) throw DiscoveryError::shapeMismatch(modelName, expectedLayers, caches);
  if (positions != expectedLayers) throw DiscoveryError::positionMismatch(modelName, expectedLayers, positions);
  if (kind == ModelKind::flowlm) {
    if (!keys.transformerOut || !keys.eosLogit) {
      throw DiscoveryError::missingFlowLMOutputs(modelName, keys.transformerOut.has_value(), keys.eosLogit.has_value());
    }
  } else {
    // Cond models drop any names filed under those two shapes, so their key sets never carry
    // FlowLM fields.
    keys.transformerOut.reset();
    keys.eosLogit.reset();
  }
  return keys;
}

PocketTtsLayerKeys PocketTtsLayerKeys::aneKeys(int layers, ModelKind kind) {
  PocketTtsLayerKeys keys;
  // Engaged even when layers is 0, which marks the fixed-name set; discover leaves vCacheKeys
  // empty.
  keys.vCacheKeys.emplace();
  // For layers = 2: new_k_cache0, new_k_cache1, new_v_cache0, new_v_cache1, new_position0 and
  // new_position1.
  for (int i = 0; i < layers; ++i) {
    keys.cacheKeys.push_back("new_k_cache" + std::to_string(i));
    keys.vCacheKeys->push_back("new_v_cache" + std::to_string(i));
    keys.positionKeys.push_back("new_position" + std::to_string(i));
  }
  if (kind == ModelKind::flowlm) {
    keys.transformerOut = "transformer_out";
    keys.eosLogit = "is_eos";
  }
  return keys;
}

std::optional<int64_t> PocketTtsLayerKeys::trailingNumber(std::string_view text) {
  // Walk back over whole scalars while they are numeric; ill-formed bytes end the run.
  int32_t start = static_cast<int32_t>(text.size());
  // U8_PREV moves previous back over one UTF-8 code point and yields a negative scalar for
  // ill-formed bytes. The walk stops at the first non-numeric scalar from the end. Example:
  // "new_position12" gives run "12", which parses to 12; "cache" gives an empty run and nullopt.
  while (start > 0) {
    int32_t previous = start;
    UChar32 scalar = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, previous, scalar);
    // Any Unicode numeric type extends the run, not only decimal digits, and parseDecimalInt64
    // then decides whether the run is readable.
    if (scalar < 0 || u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) == U_NT_NONE) break;
    start = previous;
  }
  const std::string_view run = text.substr(static_cast<std::size_t>(start));
  if (run.empty()) return std::nullopt;
  return parseDecimalInt64(run);
}

// Examples: "new_cache_1_x" gives 0, "new_cache_3_x" gives 1, "new_cache_2_x" gives 0 (1 / 2
// truncated) and "new_cache_0_x" gives 0 (-1 / 2 truncated toward zero). Several names can
// therefore share a layer, and sortByKey orders those by text. A missing prefix, underscore or
// number gives nullopt.
std::optional<int64_t> PocketTtsLayerKeys::cacheLayerIndex(std::string_view name) {
  constexpr std::string_view prefix = "new_cache_";
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  const auto underscore = rest.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const auto number = parseDecimalInt64(rest.substr(0, underscore));
  if (!number) return std::nullopt;
  // In 128 bits so that the smallest 64-bit value does not overflow.
  return static_cast<int64_t>((static_cast<__int128>(*number) - 1) / 2);
}

}  // namespace tessaro
