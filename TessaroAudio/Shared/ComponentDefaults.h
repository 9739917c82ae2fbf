#pragma once
// The state the package's components start from: each logs under its own
// category (with the default subsystem read when the component is made), and
// a few tuning numbers have fixed starting values. The components use these
// names so that every way of creating one starts it the same way.

#include "TessaroAudio/Shared/AppLogger.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::ComponentDefaults {

// One category per component.
namespace Category {
inline constexpr std::string_view vadManager = "VadManager";
inline constexpr std::string_view slidingWindowAsrManager = "SlidingWindowASR";
inline constexpr std::string_view slidingWindowAsrSession = "SlidingWindowSession";
inline constexpr std::string_view vocabularyRescorer = "VocabularyRescorer";
inline constexpr std::string_view vocabularyBoostingSession = "VocabBoosting";
inline constexpr std::string_view ctcKeywordSpotter = "CtcKeywordSpotter";
inline constexpr std::string_view streamingEouAsrManager = "StreamingEOU";
inline constexpr std::string_view streamingNemotronAsrManager = "NemotronStreaming";
inline constexpr std::string_view streamingNemotronMultilingualAsrManager = "NemotronMultilingualStreaming";
inline constexpr std::string_view streamingUnifiedAsrManager = "UnifiedStreaming";
inline constexpr std::string_view unifiedAsrManager = "UnifiedOffline";
inline constexpr std::string_view speakerManager = "SpeakerManager";
inline constexpr std::string_view segmentationProcessor = "Segmentation";
inline constexpr std::string_view offlineDiarizerManager = "OfflineDiarizer";
inline constexpr std::string_view pldaTransform = "OfflinePLDA";
inline constexpr std::string_view lseendDiarizer = "LSEENDDiarizer";
inline constexpr std::string_view offlineSortformerDiarizer = "OfflineSortformerDiarizer";
inline constexpr std::string_view inflectModelStore = "InflectModelStore";
inline constexpr std::string_view voridiRizModelStore = "VoridiRizModelStore";
inline constexpr std::string_view luxTtsModelStore = "LuxTtsModelStore";
inline constexpr std::string_view pocketTtsModelStore = "PocketTtsModelStore";
inline constexpr std::string_view styleTts2ModelStore = "StyleTTS2ModelStore";
inline constexpr std::string_view styleTts2Phonemizer = "StyleTTS2Phonemizer";
inline constexpr std::string_view supertonic3ModelStore = "Supertonic3ModelStore";
}  // namespace Category

// The subsystem the synthesis types log under, whatever the default subsystem is.
inline constexpr std::string_view synthesisSubsystem = "com.tessaroinference.TessaroAudio.tts";

// A component's logger: the default subsystem as it is now, and `category`.
inline AppLogger componentLogger(std::string_view category) { return AppLogger(std::string(category)); }
// A synthesis component's logger, under the fixed synthesis subsystem.
inline AppLogger synthesisLogger(std::string_view category) {
  return AppLogger(std::string(synthesisSubsystem), std::string(category));
}

// Overlap between the keyword spotter's audio chunks: 2 s at 16 kHz.
inline constexpr int ctcKeywordSpotterChunkOverlapSamples = 32000;
// Blank token of the English streaming transducer vocabulary.
inline constexpr std::int32_t rnntDecoderBlankId = 1026;
// Audio per vocabulary-rescoring segment of the unified streaming recognizer.
inline constexpr double unifiedStreamingVocabSegmentSeconds = 15.0;
// Speaker-embedding updates of the offline diarizer: the shortest speech
// (seconds) and the fewest active frames that may update a speaker.
inline constexpr float diarizerMinEmbeddingUpdateDuration = 2.0f;
inline constexpr float diarizerMinActiveFramesCount = 10.0f;
// 1 / ln 10: turns natural logarithms into decimal ones in the LS-EEND features.
inline constexpr float lseendLog10Scale = 0.43429446f;
// Offline Sortformer windows: output frames (of 80 ms) per window and the mel window in samples.
inline constexpr int offlineSortformerWindowOutputFrames = 384;
inline constexpr int offlineSortformerMelWindow = 400;

}  // namespace tessaro::ComponentDefaults
