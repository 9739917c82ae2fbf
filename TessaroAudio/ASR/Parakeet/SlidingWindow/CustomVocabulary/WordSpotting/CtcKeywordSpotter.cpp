// The spotter's vocabulary scan and windowed search over a log-probability matrix.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <algorithm>
#include <limits>

namespace tessaro {

// The logger is built once, on the first call, and shared by every spotter; a function-local
// static gets thread-safe initialization.
CtcKeywordSpotter::CtcKeywordSpotter(CtcModels models, std::int64_t blankId)
    : models_(std::move(models)), blankId_(blankId) {}

const AppLogger& CtcKeywordSpotter::logger() {
  static const AppLogger instance("CtcKeywordSpotter");
  return instance;
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsWithLogProbs(
    std::span<const float> audioSamples, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
  // Empty audio, or a model output with no frames, leaves the matrix empty, and the call returns a
  // default result with no detections.
  CtcLogProbResult result = computeLogProbs(audioSamples);
  if (result.logProbs.empty()) return {};
  auto detections = scanVocabulary(result.logProbs, result.frameDuration, customVocabulary, minScore);
  const auto totalFrames = static_cast<std::int64_t>(result.logProbs.size());
  // The matrix is moved into the result, so the caller can rescan it through
  // spotKeywordsFromLogProbs or ctcWordSpotConstrained without another model run.
  return {std::move(detections), std::move(result.logProbs), result.frameDuration, totalFrames};
}

CtcKeywordSpotter::SpotKeywordsResult CtcKeywordSpotter::spotKeywordsFromLogProbs(
    const LogProbs& logProbs, double frameDuration, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
  if (logProbs.empty()) return {};
  // Unlike the model path, this copies the caller's matrix into the result.
  return {scanVocabulary(logProbs, frameDuration, customVocabulary, minScore), logProbs, frameDuration,
          static_cast<std::int64_t>(logProbs.size())};
}

std::vector<CtcKeywordSpotter::KeywordDetection> CtcKeywordSpotter::scanVocabulary(
    const LogProbs& logProbs, double frameDuration, const CustomVocabularyContext& customVocabulary,
    std::optional<float> minScore) const {
  const auto totalFrames = static_cast<std::int64_t>(logProbs.size());
  std::vector<KeywordDetection> detections;
  for (const CustomVocabularyTerm& term : customVocabulary.terms()) {
    // Length counts the user-perceived characters of the text, not tokens, so a short word spelled
    // with many tokens is still skipped.
    if (static_cast<std::int64_t>(UnicodeText::characters(term.text()).size()) < customVocabulary.minTermLength())
      continue;
    // CTC ids when present (even empty), the recognizer's ids otherwise.
    const auto& chosen = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    // Present CTC ids win even when they are empty, so an empty CTC list skips the term instead of
    // falling back to the recognizer's ids.
    if (!chosen || chosen->empty()) continue;
    const std::vector<std::int64_t>& tokens = *chosen;

    // Longer terms collect more negative log-probabilities: their bar is lower.
    float threshold = ContextBiasingConstants::defaultMinSpotterScore;
    if (minScore) {
      // Example with a baseline of 3 tokens and 1 per extra token: minScore -10 and a 5-token term
      // give extra 2 and a threshold of -12, while terms of 3 tokens or fewer keep -10.
      const auto extra = std::max<std::int64_t>(
          0, static_cast<std::int64_t>(tokens.size()) - ContextBiasingConstants::baselineTokenCountForThreshold);
      threshold = *minScore - ContextBiasingConstants::thresholdRelaxationPerToken * static_cast<float>(extra);
    }
    // Each occurrence becomes one detection, and its times are frame indices times frameDuration:
    // frame 25 at 0.08 s starts at 2.0 s.
    for (const auto& occurrence : CtcDPAlgorithm::ctcWordSpotMultiple(logProbs, tokens, threshold, true, blankId_))
      detections.push_back(KeywordDetection{term, occurrence.score, totalFrames, occurrence.startFrame,
                                            occurrence.endFrame,
                                            static_cast<double>(occurrence.startFrame) * frameDuration,
                                            static_cast<double>(occurrence.endFrame) * frameDuration});
  }
  return detections;
}

CtcDPAlgorithm::Detection CtcKeywordSpotter::ctcWordSpotConstrained(const LogProbs& logProbs,
                                                                    std::span<const std::int64_t> keywordTokens,
                                                                    std::int64_t searchStartFrame,
                                                                    std::int64_t searchEndFrame) const {
  constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
  const std::int64_t start = std::max<std::int64_t>(0, searchStartFrame);
  // Clamping example: a request for frames [-5, 100) on an 80-frame matrix searches [0, 80).
  const std::int64_t end = std::min(searchEndFrame, static_cast<std::int64_t>(logProbs.size()));
  const auto n = static_cast<std::int64_t>(keywordTokens.size());
  if (n == 0 || end <= start || end - start < n) return {minusInfinity, start, start};

  // The window is a view onto the caller's rows, not a copy, so the DP works in frames relative to
  // start.
  const std::span<const std::vector<float>> window(logProbs.data() + start, static_cast<std::size_t>(end - start));
  const auto column = CtcDPAlgorithm::fillLastColumn(window, keywordTokens, blankId_);
  // The first row holding the best score; row 0 stands when nothing beats
  // the unreachable value.
  float best = CtcDPAlgorithm::unreachable;
  std::size_t bestRow = 0;
  // The scan begins at row n, the keyword's token count.
  for (auto t = static_cast<std::size_t>(n); t < column.dp.size(); ++t)
    if (column.dp[t] > best) {
      best = column.dp[t];
      bestRow = t;
    }
  const std::int64_t counted = CtcDPAlgorithm::nonWildcardCount(keywordTokens);
  // The score is averaged over the tokens that are not wildcards: best -6 over 3 counted tokens
  // gives -2, and with none counted the raw value stays.
  const float score = counted >= 1 ? best / static_cast<float>(counted) : best;
  // backtrack and lastMatch hold window-relative frames; adding start maps them back onto the
  // whole matrix.
  return {score, start + column.backtrack[bestRow], start + column.lastMatch[bestRow]};
}

}  // namespace tessaro
