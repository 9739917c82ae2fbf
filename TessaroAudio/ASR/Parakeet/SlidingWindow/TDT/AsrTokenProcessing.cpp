/*
 * Turns decoder output into what callers see: an utterance confidence, per-token timings in
 * seconds, and newer-window tokens without what they repeat from the older window. Timings pair
 * ids, frames, confidences and optional durations, sort them by frame, shift them by an emission
 * delay read from the environment, and map ids to vocabulary text. Deduplication first drops a
 * punctuation token repeated at the seam. It then asks SequenceMatcher for an exact suffix–prefix
 * overlap, and failing that a bounded substring match. Tokens are compared by id, and by frame
 * within a tolerance when both frames are known.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrTokenProcessing.h"

#include "TessaroAudio/ASR/Parakeet/TokenDeduplication/SequenceMatcher.h"
#include "TessaroAudio/Shared/ASRConstants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace tessaro::AsrTokenProcessing {

namespace {

struct TimedToken {
  int64_t id;
  int64_t frame;  // -1 when unknown
};

// Frames are attached only when their count equals the ids' count. Otherwise every frame is -1 and
// the matcher compares ids alone.
std::vector<TimedToken> timed(std::span<const int64_t> ids, std::optional<std::span<const int64_t>> frames) {
  std::vector<TimedToken> out;
  out.reserve(ids.size());
  const bool paired = frames && frames->size() == ids.size();
  for (std::size_t i = 0; i < ids.size(); ++i) out.push_back({ids[i], paired ? (*frames)[i] : -1});
  return out;
}

bool isPunctuation(int64_t token) {
  return std::find(ASRConstants::punctuationTokens.begin(), ASRConstants::punctuationTokens.end(), token) !=
         ASRConstants::punctuationTokens.end();
}

std::string withMarkersAsSpaces(std::string text) {
  constexpr std::string_view marker = ASRConstants::sentencePieceWordBoundary;
  // Each boundary marker becomes one space. The search resumes one character past the inserted
  // space.
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
    text.replace(at, marker.size(), " ");
  return text;
}

}  // namespace

// For example, confidences {0.9, 0.7} give 0.8, {1.2, 1.4} give 1.0, and {0.02} gives 0.1. A NaN
// mean is reported as 1.0.
float calculateConfidence(int64_t tokenCount, bool isEmpty, std::span<const float> tokenConfidences,
                          const AppLogger& logger) {
  if (isEmpty) return 0.1f;
  if (tokenConfidences.empty() || static_cast<int64_t>(tokenConfidences.size()) != tokenCount) {
    logger.warning("Expected token confidences but got none - this should not happen");
    return 0.5f;
  }
  float sum = 0;
  for (float confidence : tokenConfidences) sum += confidence;
  float mean = sum / static_cast<float>(tokenCount);
  if (std::isnan(mean) || mean > 1.0f) mean = 1.0f;
  return std::max(mean, 0.1f);
}

int64_t emissionDelayFrames(const platform::Environment& environment) {
  const auto value = environment.get("TDT_EMISSION_DELAY_FRAMES");
  if (!value || value->empty()) return 1;
  std::string_view text = *value;
  // from_chars does not accept a leading '+', so it is stripped by hand; "++3" and "+-3" fall back
  // to 1. A leading '-' is left for from_chars, so a negative delay moves starts later.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return 1;  // one sign at most
  }
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return 1;
  // Frames far beyond any recording would overflow the arithmetic below.
  constexpr int64_t limit = int64_t{1} << 40;
  // 2^40 frames bounds the delay well below int64 overflow in `frame - delay`.
  if (parsed > limit || parsed < -limit) return 1;
  return parsed;
}

std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds, std::span<const int64_t> timestamps,
                                            std::span<const float> confidences,
                                            std::span<const int64_t> tokenDurations,
                                            const TokenVocabulary& vocabulary,
                                            const platform::Environment& environment) {
  // Any mismatch in counts between ids, timestamps and confidences gives an empty list, not a
  // partial one.
  if (tokenIds.empty() || timestamps.size() != tokenIds.size() || confidences.size() != tokenIds.size()) return {};
  const bool hasDurations = !tokenDurations.empty();

  struct Record {
    int64_t id;
    int64_t frame;
    float confidence;
    int64_t duration;
  };
  // With durations present, ids beyond the durations' count are dropped.
  const std::size_t count = hasDurations ? std::min(tokenIds.size(), tokenDurations.size()) : tokenIds.size();
  std::vector<Record> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    records.push_back({tokenIds[i], timestamps[i], confidences[i], hasDurations ? tokenDurations[i] : 0});
  // A stable sort keeps decoder order among tokens that share a frame.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.frame < b.frame; });

  const int64_t delay = emissionDelayFrames(environment);
  // For example, with delay 1, frame 10 starts at 9 × 0.08 = 0.72 s; frame 0 clamps to 0 rather
  // than going negative.
  auto secondsAt = [&](int64_t frame) {
    return static_cast<double>(std::max<int64_t>(frame - delay, 0)) * secondsPerFrame;
  };

  std::vector<TokenTiming> timings;
  timings.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    const double start = secondsAt(record.frame);
    double end;
    // End time: a positive duration lasts at least one frame, so frame 10 with duration 3 and
    // delay 1 ends at 0.72 + 0.24 = 0.96 s. Without one, the token lasts until the next token
    // starts, or one frame when it is last.
    if (hasDurations && record.duration > 0)
      end = start + std::max(static_cast<double>(record.duration) * secondsPerFrame, secondsPerFrame);
    else if (i + 1 < records.size())
      end = std::max(secondsAt(records[i + 1].frame), start + secondsPerFrame);
    else
      end = start + secondsPerFrame;
    end = std::max(end, start + 0.001);

    std::string text;
    // Ids outside the int range can't be vocabulary keys and go straight to the "token_<id>"
    // placeholder.
    const auto it = record.id >= std::numeric_limits<int>::min() && record.id <= std::numeric_limits<int>::max()
                        ? vocabulary.find(static_cast<int>(record.id))
                        : vocabulary.end();
    text = it != vocabulary.end() ? it->second : "token_" + std::to_string(record.id);
    timings.push_back({withMarkersAsSpaces(std::move(text)), record.id, start, end, record.confidence});
  }
  return timings;
}

DeduplicatedTokens removeDuplicateTokenSequence(std::span<const int64_t> previous, std::span<const int64_t> current,
                                                int64_t maxOverlap,
                                                std::optional<std::span<const int64_t>> previousTimestamps,
                                                std::optional<std::span<const int64_t>> currentTimestamps,
                                                int64_t frameTolerance, int64_t boundarySearchFrames,
                                                const AppLogger& logger) {
  int64_t removed = 0;
  // When previous ends and current begins with the same punctuation token, that token is dropped
  // along with its timestamp, and it counts toward removedCount.
  if (!previous.empty() && !current.empty() && previous.back() == current.front() && isPunctuation(current.front())) {
    current = current.subspan(1);
    if (currentTimestamps && !currentTimestamps->empty()) currentTimestamps = currentTimestamps->subspan(1);
    removed = 1;
  }

  const std::vector<TimedToken> older = timed(previous, previousTimestamps);
  const std::vector<TimedToken> newer = timed(current, currentTimestamps);
  auto matcher = [frameTolerance](const TimedToken& a, const TimedToken& b) {
    if (a.id != b.id) return false;
    if (a.frame >= 0 && b.frame >= 0) return std::llabs(a.frame - b.frame) <= frameTolerance;
    return true;
  };
  // Copies `current` after its seam trim, from position `dropped` on.
  auto without = [&](int64_t dropped) {
    return std::vector<int64_t>(current.begin() + dropped, current.end());
  };

  if (const auto match =
          SequenceMatcher::findSuffixPrefixMatch<TimedToken>(older, newer, maxOverlap, matcher)) {
    logger.debug("Found exact suffix-prefix overlap of length " + std::to_string(match->length));
    return {without(match->length), match->length + removed};
  }
  // The search length is 15, or the size of `previous` when that is shorter.
  const int64_t searchLength = std::min<int64_t>(static_cast<int64_t>(previous.size()), 15);
  if (const auto match = SequenceMatcher::findBoundedSubstringMatch<TimedToken>(older, newer, searchLength,
                                                                               boundarySearchFrames, matcher)) {
    logger.debug("Found duplicate sequence length=" + std::to_string(match->length) +
                 " at currStart=" + std::to_string(match->rightStartIndex) +
                 " (boundarySearch=" + std::to_string(boundarySearchFrames) + ")");
    // Everything up to the end of the run is dropped, including the tokens before it. A run
    // starting at 2 with length 3 drops 5 tokens.
    const int64_t dropped = match->rightStartIndex + match->length;
    return {without(dropped), dropped + removed};
  }
  // With no match, only the seam punctuation, if any, is removed.
  return {without(0), removed};
}

}  // namespace tessaro::AsrTokenProcessing
