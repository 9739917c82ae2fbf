/*
 * Maps each StreamingModelVariant to its raw string, display name, engine family and repository
 * through one table indexed by the enum's integer value, and to its family's chunk settings
 * through three lookups. Each lookup yields a value only for its own family's variants.
 * createManager picks the recognizer type by which lookup answers and falls back to the offline
 * unified manager when none does. Because row() indexes by enum value, the table's order must
 * follow the enum's order.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingModelVariant.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"

namespace tessaro::StreamingModelVariants {

namespace {

using V = StreamingModelVariant;

struct Row {
  V variant;
  std::string_view raw;
  std::string_view display;
  EngineFamily family;
  Repo repo;
};

// Entry i must describe enumerator i. The five unified variants share one repository.
constexpr std::array<Row, 11> kRows{{
    {V::parakeetEou160ms, "parakeet-eou-160ms", "Parakeet EOU 120M (160ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou160},
    {V::parakeetEou320ms, "parakeet-eou-320ms", "Parakeet EOU 120M (320ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou320},
    {V::parakeetEou1280ms, "parakeet-eou-1280ms", "Parakeet EOU 120M (1280ms)", EngineFamily::parakeetEou,
     Repo::parakeetEou1280},
    {V::nemotron2240ms, "nemotron-2240ms", "Nemotron 0.6B (2240ms)", EngineFamily::nemotron,
     Repo::nemotronStreaming2240},
    {V::nemotron1120ms, "nemotron-1120ms", "Nemotron 0.6B (1120ms)", EngineFamily::nemotron,
     Repo::nemotronStreaming1120},
    {V::nemotron560ms, "nemotron-560ms", "Nemotron 0.6B (560ms)", EngineFamily::nemotron,
     Repo::nemotronStreaming560},
    {V::parakeetUnified2080ms, "parakeet-unified-2080ms", "Parakeet Unified 0.6B (2080ms)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified},
    {V::parakeetUnified1120ms, "parakeet-unified-1120ms", "Parakeet Unified 0.6B (1120ms)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified},
    {V::parakeetUnified320ms, "parakeet-unified-320ms", "Parakeet Unified 0.6B (320ms)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified},
    {V::parakeetUnified640ms, "parakeet-unified-640ms", "Parakeet Unified 0.6B (640ms)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified},
    {V::parakeetUnifiedOffline15s, "parakeet-unified-offline-15s", "Parakeet Unified 0.6B (offline 15s batch)",
     EngineFamily::parakeetUnified, Repo::parakeetUnified},
}};

// Indexes by the enum's integer value, with no search.
const Row& row(V variant) { return kRows[static_cast<std::size_t>(variant)]; }

// leftFrames is the same for every unified shape; only the chunk and right frames vary.
UnifiedConfig unifiedShape(std::int64_t chunkFrames, std::int64_t rightFrames) {
  UnifiedConfig config;
  config.leftFrames = 70;
  config.chunkFrames = chunkFrames;
  config.rightFrames = rightFrames;
  return config;
}

}  // namespace

std::string_view rawValue(V variant) { return row(variant).raw; }

// An exact, case-sensitive match, with the first matching row winning. An unknown string gives
// nullopt.
std::optional<V> fromRawValue(std::string_view raw) {
  for (const Row& entry : kRows)
    if (entry.raw == raw) return entry.variant;
  return std::nullopt;
}

std::string_view displayName(V variant) { return row(variant).display; }
EngineFamily engineFamily(V variant) { return row(variant).family; }
Repo repo(V variant) { return row(variant).repo; }

std::optional<StreamingChunkSize> eouChunkSize(V variant) {
  switch (variant) {
    case V::parakeetEou160ms: return StreamingChunkSize::ms160;
    case V::parakeetEou320ms: return StreamingChunkSize::ms320;
    case V::parakeetEou1280ms: return StreamingChunkSize::ms1280;
    default: return std::nullopt;
  }
}

std::optional<NemotronChunkSize> nemotronChunkSize(V variant) {
  switch (variant) {
    case V::nemotron2240ms: return NemotronChunkSize::ms2240;
    case V::nemotron1120ms: return NemotronChunkSize::ms1120;
    case V::nemotron560ms: return NemotronChunkSize::ms560;
    default: return std::nullopt;
  }
}

// The offline 15 s variant is not listed, so it gets nullopt and reaches the fallback in
// createManager.
std::optional<UnifiedConfig> unifiedConfig(V variant) {
  switch (variant) {
    case V::parakeetUnified2080ms: return unifiedShape(13, 13);
    case V::parakeetUnified1120ms: return unifiedShape(7, 7);
    case V::parakeetUnified320ms: return unifiedShape(2, 2);
    case V::parakeetUnified640ms: return unifiedShape(7, 1);
    default: return std::nullopt;
  }
}

std::string_view rawValue(EngineFamily family) {
  switch (family) {
    case EngineFamily::parakeetEou: return "parakeet-eou";
    case EngineFamily::nemotron: return "nemotron";
    case EngineFamily::parakeetUnified: return "parakeet-unified";
  }
  // Reached only for a value outside the three enumerators, which gets an empty view.
  return {};
}

// Tries each of the three families through rawValue(EngineFamily).
std::optional<EngineFamily> engineFamilyFromRawValue(std::string_view raw) {
  for (EngineFamily family : {EngineFamily::parakeetEou, EngineFamily::nemotron, EngineFamily::parakeetUnified})
    if (rawValue(family) == raw) return family;
  return std::nullopt;
}

std::unique_ptr<StreamingAsrManager> createManager(V variant,
                                                   const std::optional<platform::ml::ModelConfiguration>& configuration) {
  // A missing configuration becomes a default-constructed one.
  const platform::ml::ModelConfiguration chosen = configuration.value_or(platform::ml::ModelConfiguration{});
  if (const auto size = eouChunkSize(variant)) return std::make_unique<StreamingEouAsrManager>(chosen, *size, 1280, false);
  if (const auto size = nemotronChunkSize(variant)) return std::make_unique<StreamingNemotronAsrManager>(chosen, *size);
  if (const auto shape = unifiedConfig(variant))
    return std::make_unique<StreamingUnifiedAsrManager>(chosen, *shape, UnifiedEncoderPrecision::int8);
  // Among the table's variants, only parakeetUnifiedOffline15s reaches this fallback, with the
  // (13, 13) shape.
  return std::make_unique<UnifiedAsrManager>(chosen, unifiedShape(13, 13), UnifiedEncoderPrecision::int8);
}

}  // namespace tessaro::StreamingModelVariants
