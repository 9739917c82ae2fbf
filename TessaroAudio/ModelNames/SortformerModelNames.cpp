/*
 * Derives the Sortformer diarizer's bundle paths from a variant and a precision. A variant indexes
 * the name table, and a precision picks the "v3/fp16" or "v3/palettized" directory. fileName joins
 * the two with the ".mlmodelc" extension, bundle and offlineBundle follow the same pattern, and
 * requiredModels lists every variant at fp16. Questions about configuration are passed on to
 * SortformerConfig's presets.
 */
#include "TessaroAudio/ModelNames/SortformerModelNames.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

namespace tessaro::ModelNames::Sortformer {

namespace {

// File names of the exported models, in the order of the variants; their
// settings are SortformerConfig's presets.
constexpr std::array<std::string_view, 7> variantNames{
    "Sortformer_v2",          "Sortformer_v2.1",          "SortformerVevoraLow_v2", "SortformerVevoraLow_v2.1",
    "SortformerVevoraHigh_v2", "SortformerVevoraHigh_v2.1", "SortformerEfficient_v2.1",
};

}  // namespace

std::string_view rawValue(ModelPrecision precision) {
  return precision == ModelPrecision::fp16 ? "fp16" : "palettized";
}

// Exact, case-sensitive match against the two raw values, so "FP16" or "" gives nullopt.
std::optional<ModelPrecision> modelPrecisionFromRawValue(std::string_view text) {
  for (auto precision : allModelPrecisions)
    if (rawValue(precision) == text) return precision;
  return std::nullopt;
}

std::string_view subdirectory(ModelPrecision precision) {
  return precision == ModelPrecision::fp16 ? "v3/fp16" : "v3/palettized";
}

// Indexes by the enumerator's position, so the table order must follow the Variant enum's order;
// for example balancedV2 (the third) gives "SortformerVevoraLow_v2".
std::string_view name(Variant variant) { return variantNames[static_cast<std::size_t>(variant)]; }

std::string fileName(Variant variant, ModelPrecision precision) {
  // E.g. highContextV2_1 at palettized gives "v3/palettized/SortformerVevoraHigh_v2.1.mlmodelc".
  return std::string(subdirectory(precision)) + "/" + std::string(name(variant)) + ".mlmodelc";
}

SortformerConfig defaultConfiguration(Variant variant) { return SortformerConfig::preset(variant); }

bool isCompatible(Variant variant, const SortformerConfig& config) {
  return SortformerConfig::preset(variant).isCompatible(config);
}

std::string bundle(Variant variant, ModelPrecision precision) { return fileName(variant, precision); }

std::optional<std::string> bundle(const SortformerConfig& config) {
  // A configuration without a variant has no bundle; otherwise the configuration's own precision,
  // not fp16, picks the directory.
  if (!config.modelVariant) return std::nullopt;
  return fileName(*config.modelVariant, config.precision);
}

std::string offlineBundle(ModelPrecision precision) {
  // The offline model is not a Variant, so its path is built from offlineModelName directly:
  // "v3/fp16/SortformerOffline_v2.1.mlmodelc" at fp16.
  return std::string(subdirectory(precision)) + "/" + std::string(offlineModelName) + ".mlmodelc";
}

const ModelFileSet& requiredModels() {
  // Built once on first call and shared afterwards; palettized files are never part of it.
  static const ModelFileSet set = [] {
    ModelFileSet result;
    for (Variant variant : allVariants) result.insert(fileName(variant, ModelPrecision::fp16));
    return result;
  }();
  return set;
}

}  // namespace tessaro::ModelNames::Sortformer
