#pragma once
// File names and model variants of the streaming Sortformer diarizer.

#include "TessaroAudio/ModelNames/ModelFileSet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {
struct SortformerConfig;
}

namespace tessaro::ModelNames::Sortformer {

enum class ModelPrecision { fp16, palettized };
inline constexpr std::array<ModelPrecision, 2> allModelPrecisions{ModelPrecision::fp16, ModelPrecision::palettized};
std::string_view rawValue(ModelPrecision precision);  // "fp16", "palettized"
std::optional<ModelPrecision> modelPrecisionFromRawValue(std::string_view text);
std::string_view subdirectory(ModelPrecision precision);  // "v3/fp16", "v3/palettized"

enum class Variant { fastV2, fastV2_1, balancedV2, balancedV2_1, highContextV2, highContextV2_1, efficientV2_1 };
inline constexpr std::array<Variant, 7> allVariants{Variant::fastV2,        Variant::fastV2_1,
                                                    Variant::balancedV2,    Variant::balancedV2_1,
                                                    Variant::highContextV2, Variant::highContextV2_1,
                                                    Variant::efficientV2_1};

std::string_view name(Variant variant);  // "Sortformer_v2", …
// precision subdirectory + "/" + name + ".mlmodelc".
std::string fileName(Variant variant, ModelPrecision precision = ModelPrecision::fp16);
// The settings the variant's model was exported with, at fp16.
SortformerConfig defaultConfiguration(Variant variant);
// True when the configuration's chunk geometry, queue and cache lengths are
// the ones the variant's model expects.
bool isCompatible(Variant variant, const SortformerConfig& config);

inline constexpr std::string_view modelsSubdirectory = "v3/fp16";
inline constexpr Variant defaultVariant = Variant::fastV2_1;
inline constexpr std::string_view defaultBundle = "v3/fp16/Sortformer_v2.1.mlmodelc";
inline constexpr std::string_view offlineModelName = "SortformerOffline_v2.1";

std::string bundle(Variant variant, ModelPrecision precision = ModelPrecision::fp16);
// nullopt when the configuration names no model variant.
std::optional<std::string> bundle(const SortformerConfig& config);
std::string offlineBundle(ModelPrecision precision);
// One fp16 file per variant.
const ModelFileSet& requiredModels();

}  // namespace tessaro::ModelNames::Sortformer
