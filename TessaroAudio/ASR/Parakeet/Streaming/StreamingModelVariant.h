#pragma once
// The ready-made streaming presets: model family, model repository and chunk
// length of each, and the recognizer each builds. Raw values are exact and
// case-sensitive.

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingChunkSize.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkSize.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "platform/ml/ModelConfiguration.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

enum class StreamingModelVariant {
  parakeetEou160ms,
  parakeetEou320ms,
  parakeetEou1280ms,
  nemotron2240ms,
  nemotron1120ms,
  nemotron560ms,
  parakeetUnified2080ms,
  parakeetUnified1120ms,
  parakeetUnified320ms,
  parakeetUnified640ms,
  parakeetUnifiedOffline15s,
};

namespace StreamingModelVariants {

enum class EngineFamily { parakeetEou, nemotron, parakeetUnified };

inline constexpr std::array<StreamingModelVariant, 11> allCases{
    StreamingModelVariant::parakeetEou160ms,      StreamingModelVariant::parakeetEou320ms,
    StreamingModelVariant::parakeetEou1280ms,     StreamingModelVariant::nemotron2240ms,
    StreamingModelVariant::nemotron1120ms,        StreamingModelVariant::nemotron560ms,
    StreamingModelVariant::parakeetUnified2080ms, StreamingModelVariant::parakeetUnified1120ms,
    StreamingModelVariant::parakeetUnified320ms,  StreamingModelVariant::parakeetUnified640ms,
    StreamingModelVariant::parakeetUnifiedOffline15s};

std::string_view rawValue(StreamingModelVariant variant);
// The preset of exactly one of the eleven raw values; nullopt for any other text.
std::optional<StreamingModelVariant> fromRawValue(std::string_view raw);
std::string_view displayName(StreamingModelVariant variant);
EngineFamily engineFamily(StreamingModelVariant variant);
Repo repo(StreamingModelVariant variant);
std::optional<StreamingChunkSize> eouChunkSize(StreamingModelVariant variant);
std::optional<NemotronChunkSize> nemotronChunkSize(StreamingModelVariant variant);
// The four Unified streaming presets' window shapes; none for the others.
std::optional<UnifiedConfig> unifiedConfig(StreamingModelVariant variant);

// "parakeet-eou", "nemotron", "parakeet-unified".
std::string_view rawValue(EngineFamily family);
std::optional<EngineFamily> engineFamilyFromRawValue(std::string_view raw);

// The preset's recognizer, models not loaded: the caller then loads them.
// Without a configuration the recognizer gets a plain one (the runtime's
// defaults), never the recognizer's own default. Never fails.
std::unique_ptr<StreamingAsrManager> createManager(StreamingModelVariant variant,
                                                   const std::optional<platform::ml::ModelConfiguration>& configuration);

}  // namespace StreamingModelVariants

}  // namespace tessaro
