/*
 * Turns per-window speech probabilities into speech segments. detectSpeechSampleRanges first
 * checks the configuration with validate, then makes one pass over the windows. During that pass
 * it tracks whether it is inside speech, where the current pause began, and which pauses are long
 * enough to serve as split points. It then pads the ranges and clamps them to the audio.
 * segmentSpeech collects the probabilities from the results, chooses the speech threshold and
 * converts the sample ranges to seconds, and samplesOfSegments cuts the audio by those segments.
 */
#include "TessaroAudio/VAD/VadSegmentation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaro {
namespace {

// Largest duration whose sample count fits a signed 64-bit integer with room
// for the window and padding arithmetic.
constexpr double maxCountableSeconds = 1e14;

// NaN fails isfinite, so it is rejected along with negative values. At the limit, 1e14 s × 16000
// is 1.6e18 samples, well below the int64 maximum of about 9.2e18.
bool countable(double seconds) { return std::isfinite(seconds) && seconds >= 0 && seconds <= maxCountableSeconds; }

// Truncates toward zero: 0.15 s gives 2400 samples and 0.75 s gives 12000.
std::int64_t toSamples(double seconds) {
  return static_cast<std::int64_t>(seconds * vad_segmentation::sampleRate);
}

// A pause inside speech that lasted longer than minSilenceAtMaxSpeech, kept as a place where an
// over-long segment may be cut.
struct CandidateSilence {
  std::int64_t start = 0;     // sample where the pause began
  std::int64_t duration = 0;  // samples
  float minProbability = 0;   // lowest window probability during the pause
};

// The longest candidate among those `accept` admits; the earliest of equally long ones.
template <typename Accept>
const CandidateSilence* longest(const std::vector<CandidateSilence>& candidates, Accept accept) {
  const CandidateSilence* best = nullptr;
  for (const auto& candidate : candidates) {
    // The strict comparison keeps the earlier of two equally long pauses. The result is nullptr
    // when the list is empty or nothing is accepted.
    if (accept(candidate) && (!best || candidate.duration > best->duration)) best = &candidate;
  }
  return best;
}

}  // namespace

// Each test is written as a negated range check so that NaN fails it too.
std::optional<std::string> VadSegmentationConfig::validate() const {
  if (!(silenceThresholdForSplit >= 0 && silenceThresholdForSplit <= 1))
    return "silenceThresholdForSplit must lie in 0…1";
  if (!countable(minSpeechDuration)) return "minSpeechDuration must be a finite duration >= 0";
  if (!countable(minSilenceDuration)) return "minSilenceDuration must be a finite duration >= 0";
  if (!countable(speechPadding)) return "speechPadding must be a finite duration >= 0";
  if (!countable(minSilenceAtMaxSpeech)) return "minSilenceAtMaxSpeech must be a finite duration >= 0";
  if (!(std::isfinite(negativeThresholdOffset) && negativeThresholdOffset >= 0))
    return "negativeThresholdOffset must be >= 0";
  // Infinity passes, because it is above 0 and not finite, and leaves splitting off. NaN fails the
  // first test.
  if (!(maxSpeechDuration > 0) || (std::isfinite(maxSpeechDuration) && maxSpeechDuration > maxCountableSeconds))
    return "maxSpeechDuration must be > 0";
  if (negativeThreshold && !(*negativeThreshold >= 0 && *negativeThreshold <= 1))
    return "negativeThreshold must lie in 0…1";
  return std::nullopt;
}

// With base 0.85 and offset 0.15 this gives 0.70. With base 0.1 the floor applies: max(−0.05,
// 0.01) = 0.01.
float VadSegmentationConfig::effectiveNegativeThreshold(float baseThreshold) const {
  if (negativeThreshold) return *negativeThreshold;
  return std::max(baseThreshold - negativeThresholdOffset, 0.01f);
}

namespace vad_segmentation {

std::vector<SampleRange> detectSpeechSampleRanges(const std::vector<float>& probabilities,
                                                  std::int64_t audioLengthSamples, float threshold,
                                                  const VadSegmentationConfig& config) {
  // An invalid configuration throws even when there are no probabilities.
  if (auto problem = config.validate()) throw std::invalid_argument(*problem);
  std::vector<SampleRange> ranges;
  if (probabilities.empty()) return ranges;

  const std::int64_t minSpeech = toSamples(config.minSpeechDuration);
  const std::int64_t padding = toSamples(config.speechPadding);
  const std::int64_t minSilence = toSamples(config.minSilenceDuration);
  const std::int64_t candidateSilence = toSamples(config.minSilenceAtMaxSpeech);
  std::optional<std::int64_t> maxSpeech;
  // With the defaults, 14 s is 224000 samples, and 224000 − 4096 − 2×1600 = 216704. The window and
  // both paddings are subtracted so that a padded segment stays near the configured length.
  if (std::isfinite(config.maxSpeechDuration))
    maxSpeech = std::max<std::int64_t>(0, toSamples(config.maxSpeechDuration) - windowSize - 2 * padding);
  // Windows between this lower threshold and the speech threshold neither start speech nor count
  // as quiet, which gives the hysteresis.
  const float silenceThreshold = config.effectiveNegativeThreshold(threshold);

  // triggered means inside a segment that began at currentStart. tempEnd and pauseMinimum describe
  // the pause in progress, and candidates holds this segment's finished pauses.
  bool triggered = false;
  std::int64_t currentStart = 0;
  std::optional<std::int64_t> tempEnd;
  std::optional<float> pauseMinimum;
  std::vector<CandidateSilence> candidates;

  auto appendRange = [&](std::int64_t start, std::int64_t end) {
    // Ranges shorter than minSpeech are dropped. The end is capped at the audio length before the
    // range is stored.
    if (start < end && end - start >= minSpeech) ranges.push_back({start, std::min(end, audioLengthSamples)});
  };
  // A window below the silence threshold while inside speech: begins or
  // continues a pause, and ends the segment once the pause is long enough.
  auto silentWindow = [&](std::int64_t pos, float p) {
    if (!tempEnd) tempEnd = pos;
    pauseMinimum = pauseMinimum ? std::min(*pauseMinimum, p) : p;
    // With defaults the pause must reach 12000 samples. Quiet windows at P, P+4096 and P+8192 are
    // not enough, so the segment ends at the window at P+12288. The segment's end is P, where the
    // pause began.
    if (pos - *tempEnd < minSilence) return;
    appendRange(currentStart, *tempEnd);
    triggered = false;
    tempEnd.reset();
    pauseMinimum.reset();
    // Candidates belong to the segment that just ended, so they cannot serve as split points for
    // the next one.
    candidates.clear();
  };

  for (std::size_t k = 0; k < probabilities.size(); ++k) {
    const std::int64_t pos = static_cast<std::int64_t>(k) * windowSize;
    const float p = probabilities[k];

    if (p >= threshold) {
      // A pause becomes a candidate only once speech resumes, with its duration measured up to
      // this window. At the default 1568 samples, any pause of one whole window qualifies.
      if (tempEnd && pos - *tempEnd > candidateSilence)
        candidates.push_back({*tempEnd, pos - *tempEnd, pauseMinimum.value_or(p)});
      tempEnd.reset();
      pauseMinimum.reset();
      // The first loud window opens a segment at its own start and skips the length check.
      if (!triggered) {
        triggered = true;
        currentStart = pos;
        continue;
      }
    } else if (!triggered) {
      continue;
    }

    // Example with defaults and speech from sample 0: window 52 starts at 212992, which is within
    // the limit, and window 53 starts at 217088 > 216704, so the split happens there. A
    // quiet-enough pause is preferred, then the longest or the last pause, and otherwise the cut
    // falls at this window.
    if (maxSpeech && pos - currentStart > *maxSpeech) {
      const CandidateSilence* chosen = longest(candidates, [&](const CandidateSilence& c) {
        return c.minProbability <= config.silenceThresholdForSplit;
      });
      if (!chosen && !candidates.empty()) {
        chosen = config.useMaxPossibleSilenceAtMaxSpeech
                     ? longest(candidates, [](const CandidateSilence&) { return true; })
                     : &candidates.back();
      }
      // The segment ends where the chosen pause began.
      const std::int64_t cut = chosen ? chosen->start : pos;
      appendRange(currentStart, cut);
      const std::optional<std::int64_t> chosenEnd =
          chosen ? std::optional<std::int64_t>(chosen->start + chosen->duration) : std::nullopt;
      candidates.clear();
      tempEnd.reset();
      if (chosenEnd && *chosenEnd < pos) {
        // Speech goes on from the end of the chosen pause. A pause cut short
        // here keeps its lowest probability for the quiet windows that follow;
        // one that begins at this very window starts from its probability.
        currentStart = *chosenEnd;
        if (p < silenceThreshold) {
          pauseMinimum.reset();
          silentWindow(pos, p);
        }
      } else {
        // With no usable pause, speech stops here and the next loud window opens a new segment.
        // Any pause in progress was dropped by the reset above.
        triggered = false;
      }
      continue;
    }

    // A window between the two thresholds leaves an open pause as it is. Its time still counts, so
    // the next quiet window may end the segment.
    if (p >= silenceThreshold) continue;
    silentWindow(pos, p);
  }

  // A segment still open at the end runs to the end of the audio if it is long enough.
  if (triggered && currentStart < audioLengthSamples && audioLengthSamples - currentStart >= minSpeech)
    ranges.push_back({currentStart, audioLengthSamples});
  if (ranges.empty()) return ranges;

  ranges.front().start = std::max<std::int64_t>(0, ranges.front().start - padding);
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
    const std::int64_t gap = ranges[i + 1].start - ranges[i].end;
    // Close segments split the gap evenly. With padding 1600, a gap of 2000 gives 1000 to each
    // side and a gap of 5000 gives 1600 to each. An odd gap of 2001 leaves one sample unpadded.
    const std::int64_t share = gap < 2 * padding ? gap / 2 : padding;
    ranges[i].end = std::min(audioLengthSamples, ranges[i].end + share);
    ranges[i + 1].start = std::max<std::int64_t>(0, ranges[i + 1].start - share);
  }
  ranges.back().end = std::min(audioLengthSamples, ranges.back().end + padding);

  // The final clamp keeps every range inside the audio and drops any range that became empty.
  std::vector<SampleRange> clamped;
  for (auto range : ranges) {
    range.start = std::clamp<std::int64_t>(range.start, 0, audioLengthSamples);
    range.end = std::clamp<std::int64_t>(range.end, range.start, audioLengthSamples);
    if (range.start < range.end) clamped.push_back(range);
  }
  return clamped;
}

std::vector<VadSegment> segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                      const VadSegmentationConfig& config, float defaultThreshold) {
  // This returns before the configuration is validated, so in this case nothing is thrown.
  if (results.empty() || totalSamples < 1) return {};
  std::vector<float> probabilities;
  probabilities.reserve(results.size());
  for (const auto& result : results) probabilities.push_back(result.probability);

  // With negativeThreshold 0.5 and offset 0.15, speech needs 0.65 and silence is below 0.5. A
  // value of 0.9 gives min(1, 1.05) = 1.0.
  const float threshold = config.negativeThreshold
                              ? std::min(1.0f, *config.negativeThreshold + config.negativeThresholdOffset)
                              : defaultThreshold;
  std::vector<VadSegment> segments;
  for (const auto& range : detectSpeechSampleRanges(probabilities, totalSamples, threshold, config)) {
    const std::int64_t start = std::clamp<std::int64_t>(range.start, 0, totalSamples);
    const std::int64_t end = std::clamp<std::int64_t>(range.end, start, totalSamples);
    // Sample 1600 becomes 0.1 s.
    segments.push_back({static_cast<double>(start) / sampleRate, static_cast<double>(end) / sampleRate});
  }
  return segments;
}

// Gives one piece per segment, in order. A segment outside the audio or reversed gives an empty
// piece, because the end is clamped no lower than the start.
std::vector<std::vector<float>> samplesOfSegments(const std::vector<float>& samples,
                                                  const std::vector<VadSegment>& segments) {
  const auto count = static_cast<std::int64_t>(samples.size());
  std::vector<std::vector<float>> pieces;
  pieces.reserve(segments.size());
  for (const auto& segment : segments) {
    const std::int64_t start = std::clamp<std::int64_t>(segment.startSample(sampleRate), 0, count);
    const std::int64_t end = std::clamp<std::int64_t>(segment.endSample(sampleRate), start, count);
    pieces.emplace_back(samples.begin() + start, samples.begin() + end);
  }
  return pieces;
}

}  // namespace vad_segmentation
}  // namespace tessaro
