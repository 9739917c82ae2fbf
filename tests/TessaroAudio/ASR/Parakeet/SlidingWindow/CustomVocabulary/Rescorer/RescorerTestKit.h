#pragma once
// A rescorer over the test tokenizer (the CTC model folder fixture's
// "tokenizer.json": "▁" 0, a–z 1…26, "▁a" 27, "ur" 28, "ro" 29, "▁t" 30,
// "<unk>" 31, so the blank is 32), log-probability matrices that spell
// chosen tokens frame by frame, and token timings of one piece per word.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/ScriptedCtcModels.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tessaro::test {

constexpr std::int64_t kitBlank = 32;
constexpr std::int64_t kitWidth = 33;
// Frames of the matrices below, in seconds.
constexpr double kitFrame = 0.08;

inline std::shared_ptr<const CtcTokenizer> kitTokenizer() {
  static const auto tokenizer = std::make_shared<const CtcTokenizer>(BpeTokenizer::fromJson(ctcTokenizerJson().dump()));
  return tokenizer;
}

// With the word-boundary marker, as the vocabulary loader tokenizes terms.
inline std::vector<std::int64_t> tokensOf(const std::string& text) { return kitTokenizer()->encode(text); }

// One frame per entry: the entry's token (or the blank) almost certain, every other symbol e^-10 as likely.
inline VocabularyRescorer::LogProbs spelled(const std::vector<std::int64_t>& frames) {
  VocabularyRescorer::LogProbs logits;
  for (std::int64_t token : frames) {
    std::vector<float> row(kitWidth, 0.0f);
    row[static_cast<std::size_t>(token)] = 10.0f;
    logits.push_back(std::move(row));
  }
  return CtcKeywordSpotter::applyLogSoftmax(logits, kitBlank, 1.0f, 0.0f);
}

// The tokens of `text` one per frame, a blank after each, then `trailingBlanks` blanks.
inline std::vector<std::int64_t> framesSpelling(const std::string& text, std::size_t trailingBlanks = 0) {
  std::vector<std::int64_t> frames;
  for (std::int64_t token : tokensOf(text)) {
    frames.push_back(token);
    frames.push_back(kitBlank);
  }
  frames.insert(frames.end(), trailingBlanks, kitBlank);
  return frames;
}

struct TimedWord {
  std::string word;
  double start = 0;
  double end = 0;
};

// One piece per word, "▁" + the word.
inline std::vector<TokenTiming> timingsOf(const std::vector<TimedWord>& words) {
  std::vector<TokenTiming> timings;
  for (const auto& word : words) timings.push_back({"\u2581" + word.word, 0, word.start, word.end, 1.0f});
  return timings;
}

// Consecutive words of `seconds` each from 0.
inline std::vector<TimedWord> evenlyTimed(const std::vector<std::string>& words, double seconds) {
  std::vector<TimedWord> timed;
  for (std::size_t i = 0; i < words.size(); ++i)
    timed.push_back({words[i], static_cast<double>(i) * seconds, static_cast<double>(i + 1) * seconds});
  return timed;
}

inline CustomVocabularyTerm termOf(const std::string& text, std::vector<std::string> aliases = {},
                                   std::optional<float> minSimilarity = std::nullopt) {
  return CustomVocabularyTerm(text, 10.0f, aliases.empty() ? std::nullopt : std::optional(aliases), std::nullopt,
                              tokensOf(text), minSimilarity);
}

inline CustomVocabularyContext vocabularyOf(std::vector<CustomVocabularyTerm> terms, std::int64_t minTermLength = 3) {
  return CustomVocabularyContext(std::move(terms), 0.5f, -12.0f, 0.5f, 0.54f, minTermLength);
}

// The built-in configuration, independent of the process environment.
inline VocabularyRescorer rescorerOf(CustomVocabularyContext vocabulary, VocabularyRescorer::Config config = {},
                                     bool debugMode = false) {
  return VocabularyRescorer(CtcKeywordSpotter(CtcModels{}, kitBlank), std::move(vocabulary), kitTokenizer(), config,
                            debugMode);
}

// Captures the system log for the lifetime of the object.
class CapturedLog {
public:
  CapturedLog() : sink_(std::make_shared<platform::CapturingLogSink>()) { platform::setSystemLog(sink_); }
  ~CapturedLog() { platform::setSystemLog(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<std::string> messages(std::string_view category, platform::LogLevel level) const {
    std::vector<std::string> found;
    for (const auto& entry : sink_->entries())
      if (entry.category == category && entry.level == level) found.push_back(entry.message);
    return found;
  }
  std::size_t count(std::string_view category) const {
    std::size_t n = 0;
    for (const auto& entry : sink_->entries()) n += entry.category == category;
    return n;
  }

private:
  std::shared_ptr<platform::CapturingLogSink> sink_;
};

}  // namespace tessaro::test

namespace tessaro {

inline void PrintTo(const VocabularyRescoring::RescoringResult& result, std::ostream* out) {
  *out << "{'" << result.originalWord << "' (" << result.originalScore << ") -> '"
       << result.replacementWord.value_or("<none>") << "' (" << result.replacementScore.value_or(0) << "), "
       << result.reason << "}";
}

inline void PrintTo(const VocabularyRescoring::RescoreOutput& output, std::ostream* out) {
  *out << "{text '" << output.text << "', modified " << output.wasModified << ", replacements";
  for (const auto& replacement : output.replacements) {
    *out << " ";
    PrintTo(replacement, out);
  }
  *out << "}";
}

}  // namespace tessaro
