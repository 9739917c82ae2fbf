#pragma once
// What every recognizer of the package returns: the transcript with its
// confidence, timings per token, and word timings derived from them.

#include "TessaroAudio/Shared/ASRPerformanceMetrics.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro {

// Token id → token text of a model's vocabulary; "▁" marks a word start.
using TokenVocabulary = std::unordered_map<int, std::string>;

struct TokenTiming {
  std::string token;  // in timings built by the recognizer the word marker is already a space
  int64_t tokenId = 0;
  double startTime = 0;  // seconds from the start of the audio
  double endTime = 0;
  float confidence = 0;
  bool operator==(const TokenTiming&) const = default;
};

struct WordTiming {
  std::string word;
  double startTime = 0;
  double endTime = 0;
  bool operator==(const WordTiming&) const = default;
};

struct ASRResult {
  std::string text;
  float confidence = 0;
  double duration = 0;        // seconds of audio
  double processingTime = 0;  // wall-clock seconds
  std::optional<std::vector<TokenTiming>> tokenTimings;
  std::optional<ASRPerformanceMetrics> performanceMetrics;
  std::optional<std::vector<std::string>> ctcDetectedTerms;
  std::optional<std::vector<std::string>> ctcAppliedTerms;

  // duration / processingTime in single precision; +inf for a zero time.
  float rtfx() const;
  // A copy with another text and the custom-vocabulary term lists replaced.
  ASRResult withRescoring(std::string newText, std::optional<std::vector<std::string>> detected,
                          std::optional<std::vector<std::string>> applied) const;

  bool operator==(const ASRResult&) const = default;
};

// Groups tokens into words: a token whose text begins with "▁" or a space
// starts a word; "<blank>" and "<pad>" tokens are skipped; words that trim to
// nothing are dropped.
std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokens);

// JSON objects with the field names as keys, written in field order; optional
// fields are written only when present. Decoding ignores unknown keys and
// throws nlohmann::json::exception for a missing required key or a mistyped
// value.
void to_json(nlohmann::ordered_json& json, const TokenTiming& timing);
void from_json(const nlohmann::json& json, TokenTiming& timing);
void to_json(nlohmann::ordered_json& json, const WordTiming& timing);
void from_json(const nlohmann::json& json, WordTiming& timing);
void to_json(nlohmann::ordered_json& json, const ASRResult& result);
void from_json(const nlohmann::json& json, ASRResult& result);

}  // namespace tessaro
