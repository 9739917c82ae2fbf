/*
 * Implements the result helpers: the real-time factor, a rescored copy, grouping of token timings
 * into word timings, and JSON conversion. buildWordTimings walks the tokens once, collecting text
 * in a buffer that a word-start token, or the end of input, flushes as one trimmed word. The
 * writers emit ordered_json so keys come out in field order, while the readers take plain json.
 * ASRResult decoding fills a fresh value and assigns it only at the end, so a throw leaves the
 * target unchanged.
 */
#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"

#include <nlohmann/json.hpp>

namespace tessaro {

namespace {

// The three UTF-8 bytes of the word marker; its size() is what a word-start token loses from its
// front.
constexpr std::string_view kWordMarker = "\xE2\x96\x81";  // U+2581

bool startsWord(const std::string& text) {
  return text.starts_with(kWordMarker) || text.starts_with(' ');
}

// Trims only spaces and tabs, not newlines. For "  ab\t", first is 2 and last is 3, which gives
// "ab".
std::string trimHorizontal(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

float ASRResult::rtfx() const { return static_cast<float>(duration) / static_cast<float>(processingTime); }

ASRResult ASRResult::withRescoring(std::string newText, std::optional<std::vector<std::string>> detected,
                                   std::optional<std::vector<std::string>> applied) const {
  // Every field other than the three replaced ones, timings and metrics included, carries over
  // unchanged.
  ASRResult copy = *this;
  copy.text = std::move(newText);
  copy.ctcDetectedTerms = std::move(detected);
  copy.ctcAppliedTerms = std::move(applied);
  return copy;
}

std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokens) {
  std::vector<WordTiming> words;
  std::string current;
  double start = 0;
  double end = 0;
  // Emits the buffered word with the start time of its first token and the end time of its last
  // token, then empties the buffer.
  auto flush = [&] {
    std::string trimmed = trimHorizontal(current);
    if (!trimmed.empty()) words.push_back({std::move(trimmed), start, end});
    current.clear();
  };
  for (const auto& token : tokens) {
    const std::string& text = token.token;
    if (text.empty() || text == "<blank>" || text == "<pad>") continue;
    // A token with no leading marker or space extends the current word. Example: "▁hel" (0.0–0.2)
    // then "lo" (0.2–0.3) gives "hel" + "lo" = "hello", spanning 0.0–0.3.
    if (!startsWord(text) && !current.empty()) {
      current += text;
      end = token.endTime;
      continue;
    }
    // This point is reached by a word-start token, or by any token while the buffer is empty. A
    // token that is only a marker leaves the buffer empty, so the next piece also lands here and
    // the word takes that piece's start time.
    flush();
    // One leading marker (three bytes) or space goes.
    current = text.starts_with(kWordMarker) ? text.substr(kWordMarker.size())
              : text.starts_with(' ')      ? text.substr(1)
                                           : text;
    start = token.startTime;
    end = token.endTime;
  }
  // The last word has no later word-start token to flush it.
  flush();
  return words;
}

void to_json(nlohmann::ordered_json& json, const TokenTiming& timing) {
  // Resetting to an empty object replaces whatever the target held.
  json = nlohmann::ordered_json::object();
  json["token"] = timing.token;
  json["tokenId"] = timing.tokenId;
  json["startTime"] = timing.startTime;
  json["endTime"] = timing.endTime;
  json["confidence"] = timing.confidence;
}

// Fields are assigned as they are read, so a throw part-way leaves `timing` partly overwritten.
void from_json(const nlohmann::json& json, TokenTiming& timing) {
  timing.token = json.at("token").get<std::string>();
  timing.tokenId = json.at("tokenId").get<int64_t>();
  timing.startTime = json.at("startTime").get<double>();
  timing.endTime = json.at("endTime").get<double>();
  timing.confidence = json.at("confidence").get<float>();
}

void to_json(nlohmann::ordered_json& json, const WordTiming& timing) {
  json = nlohmann::ordered_json::object();
  json["word"] = timing.word;
  json["startTime"] = timing.startTime;
  json["endTime"] = timing.endTime;
}

void from_json(const nlohmann::json& json, WordTiming& timing) {
  timing.word = json.at("word").get<std::string>();
  timing.startTime = json.at("startTime").get<double>();
  timing.endTime = json.at("endTime").get<double>();
}

void to_json(nlohmann::ordered_json& json, const ASRResult& result) {
  json = nlohmann::ordered_json::object();
  json["text"] = result.text;
  json["confidence"] = result.confidence;
  json["duration"] = result.duration;
  json["processingTime"] = result.processingTime;
  if (result.tokenTimings) json["tokenTimings"] = *result.tokenTimings;
  if (result.performanceMetrics)
    json["performanceMetrics"] = nlohmann::ordered_json::parse(result.performanceMetrics->toJson().dump());
  if (result.ctcDetectedTerms) json["ctcDetectedTerms"] = *result.ctcDetectedTerms;
  if (result.ctcAppliedTerms) json["ctcAppliedTerms"] = *result.ctcAppliedTerms;
}

void from_json(const nlohmann::json& json, ASRResult& result) {
  ASRResult decoded;
  decoded.text = json.at("text").get<std::string>();
  decoded.confidence = json.at("confidence").get<float>();
  decoded.duration = json.at("duration").get<double>();
  decoded.processingTime = json.at("processingTime").get<double>();
  // Optional keys are read only when present; absent ones stay nullopt.
  if (json.contains("tokenTimings")) decoded.tokenTimings = json.at("tokenTimings").get<std::vector<TokenTiming>>();
  if (json.contains("performanceMetrics"))
    decoded.performanceMetrics = ASRPerformanceMetrics::fromJson(json.at("performanceMetrics"));
  if (json.contains("ctcDetectedTerms"))
    decoded.ctcDetectedTerms = json.at("ctcDetectedTerms").get<std::vector<std::string>>();
  if (json.contains("ctcAppliedTerms"))
    decoded.ctcAppliedTerms = json.at("ctcAppliedTerms").get<std::vector<std::string>>();
  result = std::move(decoded);
}

}  // namespace tessaro
