#pragma once
// The geometry of a multilingual Nemotron streaming model folder, read from
// its "metadata.json": audio and mel geometry, chunk size, vocabulary and
// blank id, encoder and prediction-network sizes, the encoder cache shapes,
// and the two tables that make the model multilingual: the prompt
// dictionary (language code to the prompt id fed to the encoder) and the set
// of language-tag token ids the decoder may emit.
//
// Missing or differently typed keys fall back per key; the fallbacks of
// "chunk_ms" and "total_mel_frames" follow the chunk frames read, and that of
// "blank_idx" follows "vocab_size" when that key holds an integer.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct NemotronMultilingualStreamingConfig {
  std::int64_t sampleRate = 16000;
  std::int64_t melFeatures = 128;
  std::int64_t chunkMelFrames = 112;
  std::int64_t chunkMs = 1120;
  std::int64_t preEncodeCache = 9;
  std::int64_t totalMelFrames = 121;
  std::int64_t vocabSize = 13087;
  std::int64_t blankIdx = 13087;
  std::int64_t encoderDim = 1024;
  std::int64_t decoderHidden = 640;
  std::int64_t decoderLayers = 2;
  std::vector<std::int64_t> cacheChannelShape{1, 24, 56, 1024};
  std::vector<std::int64_t> cacheTimeShape{1, 24, 1024, 8};
  std::int64_t numPrompts = 128;
  std::int64_t defaultPromptId = 101;
  std::map<std::string, std::int64_t> promptDictionary{{"auto", 101}};
  std::set<std::int64_t> langTagTokenIds;

  // One mel hop is 160 samples at 16 kHz; one encoder frame 1,280 samples.
  static constexpr std::int64_t melHopSamples = 160;
  static constexpr std::int64_t encoderFrameSamples = 1280;

  // Samples of new audio per chunk: chunkMelFrames × 160.
  std::int64_t chunkSamples() const { return chunkMelFrames * melHopSamples; }

  // Reads a "metadata.json" file. Throws the file system's error for an
  // unreadable file, nlohmann::json::parse_error for text that is not JSON,
  // and ASRError.processingFailed("Invalid multilingual metadata.json format")
  // when the document is not an object.
  static NemotronMultilingualStreamingConfig fromFile(const std::filesystem::path& file);
  // The same from the document's text.
  static NemotronMultilingualStreamingConfig fromJson(std::string_view document);

  // The prompt id for a language code: the code as given, then with "_" as
  // "-", then "xx-YY" case-normalised, then the first part lower-cased;
  // `defaultPromptId` for no code, an empty one or one the dictionary lacks.
  std::int64_t promptId(const std::optional<std::string>& language) const;

  // Refuses, with ASRError.processingFailed naming the key, the values a
  // recognizer cannot run with: fewer than 1 chunk frame (audio intake would
  // never end a chunk), chunk or encoder-input sizes whose sample or element
  // counts overflow, total frames below the pre-encode cache, a negative
  // pre-encode cache, mel, encoder or prediction-network sizes below 1,
  // negative cache extents, more mel bands than the front end's bins, any
  // array loading makes (or a vocabulary) beyond
  // NemotronStreamingConfig::maxArrayElements, and a blank or default prompt
  // id beyond 32 bits. Nothing is allocated before this check.
  void validate() const;

  bool operator==(const NemotronMultilingualStreamingConfig&) const = default;
};

}  // namespace tessaro
