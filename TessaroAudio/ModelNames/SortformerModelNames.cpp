#include "TessaroAudio/ModelNames/SortformerModelNames.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

#include <cstdint>

namespace tessaro::ModelNames::Sortformer {

namespace {

struct VariantRow {
  std::string_view name;
  int chunkLen;
  int rightContext;
  int fifoLen;
  int updatePeriod;
};

// Chunk geometry each exported model was traced with.
constexpr std::array<VariantRow, 7> variantTable{{
    {"Sortformer_v2", 6, 7, 40, 31},
    {"Sortformer_v2.1", 6, 7, 40, 31},
    {"SortformerVevoraLow_v2", 6, 7, 188, 144},
    {"SortformerVevoraLow_v2.1", 6, 7, 188, 144},
    {"SortformerVevoraHigh_v2", 340, 40, 40, 340},
    {"SortformerVevoraHigh_v2.1", 340, 40, 40, 340},
    {"SortformerEfficient_v2.1", 25, 7, 40, 31},
}};

constexpr int speakerCacheLength = 188;

const VariantRow& row(Variant variant) { return variantTable[static_cast<std::size_t>(variant)]; }

}  // namespace

std::string_view rawValue(ModelPrecision precision) {
  return precision == ModelPrecision::fp16 ? "fp16" : "palettized";
}

std::optional<ModelPrecision> modelPrecisionFromRawValue(std::string_view text) {
  for (auto precision : allModelPrecisions)
    if (rawValue(precision) == text) return precision;
  return std::nullopt;
}

std::string_view subdirectory(ModelPrecision precision) {
  return precision == ModelPrecision::fp16 ? "v3/fp16" : "v3/palettized";
}

std::string_view name(Variant variant) { return row(variant).name; }

std::string fileName(Variant variant, ModelPrecision precision) {
  return std::string(subdirectory(precision)) + "/" + std::string(name(variant)) + ".mlmodelc";
}

SortformerConfig defaultConfiguration(Variant variant) {
  const VariantRow& r = row(variant);
  SortformerConfig config;
  config.modelVariant = variant;
  config.precision = ModelPrecision::fp16;
  config.chunkLen = r.chunkLen;
  config.chunkLeftContext = 1;
  config.chunkRightContext = r.rightContext;
  config.fifoLen = r.fifoLen;
  config.spkcacheLen = speakerCacheLength;
  config.spkcacheUpdatePeriod = r.updatePeriod;
  return config;
}

bool isCompatible(Variant variant, const SortformerConfig& config) {
  const VariantRow& r = row(variant);
  // The model's input is (chunk + one frame of left context + right context)
  // encoder frames of 8 mel frames each.
  const std::int64_t modelMelFrames = 8 * (static_cast<std::int64_t>(r.chunkLen) + 1 + r.rightContext);
  const std::int64_t configMelFrames =
      (static_cast<std::int64_t>(config.chunkLen) + config.chunkLeftContext + config.chunkRightContext) *
      static_cast<std::int64_t>(config.subsamplingFactor);
  return configMelFrames == modelMelFrames && config.fifoLen == r.fifoLen &&
         config.spkcacheLen == speakerCacheLength;
}

std::string bundle(Variant variant, ModelPrecision precision) { return fileName(variant, precision); }

std::optional<std::string> bundle(const SortformerConfig& config) {
  if (!config.modelVariant) return std::nullopt;
  return fileName(*config.modelVariant, config.precision);
}

std::string offlineBundle(ModelPrecision precision) {
  return std::string(subdirectory(precision)) + "/" + std::string(offlineModelName) + ".mlmodelc";
}

const ModelFileSet& requiredModels() {
  static const ModelFileSet set = [] {
    ModelFileSet result;
    for (Variant variant : allVariants) result.insert(fileName(variant, ModelPrecision::fp16));
    return result;
  }();
  return set;
}

}  // namespace tessaro::ModelNames::Sortformer
