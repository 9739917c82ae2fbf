// Timed Paraformer transcripts. The decoder gives no times, so each token is
// placed in two steps: integrate-and-fire runs again over the weights on a
// 20 ms grid, giving one firing time per token, and a 10 ms energy envelope
// then moves each token onto the voiced stretch nearest its firing time when
// one lies within reach; otherwise the token follows the previous one.

#include "TessaroAudio/ASR/Paraformer/ParaformerManager.h"

#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerTokens.h"
#include "TessaroAudio/Shared/ASRConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tessaro {

namespace {

constexpr int upsampling = 3;              // 20 ms steps, three per 60 ms encoder frame
constexpr float fireThreshold = 0.9999f;   // below 1, so sums that round just short still fire
// Keeps the rescaling from dividing by zero when every weight is zero.
constexpr float weightSumFloor = 1e-6f;
constexpr double stepSeconds = 0.02;
constexpr double envelopeSeconds = 0.01;   // envelope frame length and hop
constexpr int64_t smoothingWindow = 3;
// The silence level is 2.5 × the 10th percentile of the smoothed envelope, but never below 1e-4.
constexpr float silenceFloor = 1e-4f;
constexpr float silencePercentile = 0.1f;
constexpr float silenceFactor = 2.5f;
constexpr float lonelySlotCap = 0.6f;      // slot cap of a single token
// The last token's slot is at least 0.4 s, unless the audio ends sooner.
constexpr double lastSlotFloor = 0.4;
// A token's search reaches to 1.5 × its gap + its fire time + 0.15 s, capped at the audio's
// duration.
constexpr double reachFactor = 1.5;
constexpr double reachMargin = 0.15;
constexpr int64_t shortestVoicedRun = 3;   // envelope frames
// The shortest slot a token placed without a voiced run gets.
constexpr double shortestSlot = 0.1;
constexpr std::string_view continuation = "@@";

// Inclusive envelope-frame indices of one voiced stretch.
struct Run {
  int64_t first, last;
};

// Voiced runs of at least three frames between envelope frames a and b.
std::vector<Run> voicedRuns(const std::vector<float>& envelope, float silence, int64_t a, int64_t b) {
  std::vector<Run> runs;
  for (int64_t k = a; k <= b;) {
    // Written as !(x > silence) so that a NaN frame counts as silent.
    if (!(envelope[static_cast<std::size_t>(k)] > silence)) {
      ++k;
      continue;
    }
    int64_t j = k;
    while (j + 1 <= b && envelope[static_cast<std::size_t>(j + 1)] > silence) ++j;
    // Shorter runs are skipped over, not kept. With silence 0.01, the frames [0.02, 0.03, 0, 0.05,
    // 0.06, 0.07] give only the run 3–5.
    if (j - k + 1 >= shortestVoicedRun) runs.push_back({k, j});
    k = j + 1;
  }
  return runs;
}

bool startsWithBoundary(std::string_view text) { return text.starts_with(ASRConstants::sentencePieceWordBoundary); }

}  // namespace

// Subtracting 1 rather than the threshold carries the remainder over. With threshold 1, the
// weights [0.4, 0.4, 0.4, 0.9] sum to 1.2 at index 2 (fire, 0.2 left), then to 1.1 at index 3
// (fire). So fires are [2, 3].
std::vector<int64_t> ParaformerManager::cifWoHiddenFireIndices(const std::vector<float>& alphas, float threshold) {
  std::vector<int64_t> fires;
  float accumulated = 0.0f;
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    accumulated += alphas[i];
    if (accumulated >= threshold) {
      fires.push_back(static_cast<int64_t>(i));
      accumulated -= 1.0f;
    }
  }
  return fires;
}

std::vector<float> ParaformerManager::energyEnvelope(const std::vector<float>& audio, double sampleRate, double hopSec) {
  // Hop in samples, truncated and at least 1: 16000 × 0.01 gives 160.
  const auto hop = std::max<int64_t>(1, static_cast<int64_t>(sampleRate * hopSec));
  const auto count = static_cast<int64_t>(audio.size());
  // Audio no longer than one hop gives an empty envelope. A trailing partial hop is ignored, e.g.
  // 1000 samples give 6 frames and the last 40 samples are unused.
  if (hop >= count) return {};
  std::vector<float> envelope(static_cast<std::size_t>(count / hop));
  for (std::size_t k = 0; k < envelope.size(); ++k) {
    float sum = 0.0f;
    const float* frame = audio.data() + static_cast<int64_t>(k) * hop;
    for (int64_t n = 0; n < hop; ++n) sum += frame[n] * frame[n];
    envelope[k] = std::sqrt(sum / static_cast<float>(hop));
  }
  return envelope;
}

std::vector<float> ParaformerManager::smooth(const std::vector<float>& values, int64_t window) {
  const auto count = static_cast<int64_t>(values.size());
  // A window below 2 or not below the count leaves the values unchanged. With window 3, an
  // envelope of 3 or fewer frames is returned as it is.
  if (window < 2 || window >= count) return values;
  // Window 3 averages i−1…i+1, which is two values at each edge.
  const int64_t half = window / 2;
  std::vector<float> result(values.size());
  for (int64_t i = 0; i < count; ++i) {
    const int64_t first = std::max<int64_t>(0, i - half);
    const int64_t last = std::min(count - 1, i + half);
    float sum = 0.0f;
    for (int64_t k = first; k <= last; ++k) sum += values[static_cast<std::size_t>(k)];
    result[static_cast<std::size_t>(i)] = sum / static_cast<float>(last - first + 1);
  }
  return result;
}

float ParaformerManager::percentile(std::vector<float> values, float q) {
  if (values.empty()) return 0.0f;
  std::sort(values.begin(), values.end());
  const auto last = static_cast<int64_t>(values.size()) - 1;
  // The index is truncated: q = 0.1 over 25 values gives 2.4 and so index 2, and q = 0.5 over 4
  // values gives the lower median, index 1. The clamp keeps a q outside 0…1 in range.
  const auto index = static_cast<int64_t>(q * static_cast<float>(last));
  return values[static_cast<std::size_t>(std::clamp<int64_t>(index, 0, last))];
}

std::vector<TimestampedSegment> ParaformerManager::mergeWordPieces(const std::vector<TimestampedSegment>& raw) {
  std::vector<TimestampedSegment> merged;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    std::string text = raw[k].text;
    const double start = raw[k].startTime;
    double end = raw[k].endTime;
    // Each "@@" piece absorbs the next and ends at that piece's end time. For example, "play@@" at
    // 1.0–1.1 and "ing" at 1.1–1.3 become "playing" at 1.0–1.3.
    while (std::string_view(text).ends_with(continuation)) {
      text.erase(text.size() - continuation.size());
      ++k;
      if (k >= raw.size()) continue;  // a trailing piece just loses its marker
      std::string_view next = raw[k].text;
      if (startsWithBoundary(next)) next.remove_prefix(ASRConstants::sentencePieceWordBoundary.size());
      text += next;
      end = raw[k].endTime;
    }
    // A leading boundary marker is dropped, the start is clamped to at least 0, and a text left
    // empty is discarded.
    if (startsWithBoundary(text)) text.erase(0, ASRConstants::sentencePieceWordBoundary.size());
    if (!text.empty()) merged.push_back({std::max(start, 0.0), end, text});
  }
  return merged;
}

std::vector<TimestampedSegment> ParaformerManager::decodeWithTimestamps(const platform::ml::MultiArray& logits,
                                                                        int64_t tokenCount,
                                                                        const std::vector<float>& alphas,
                                                                        const std::vector<float>& audio) const {
  std::vector<std::string> tokens;
  for (int64_t id : ParaformerTokens::argmaxIds(logits, tokenCount)) {
    if (ParaformerTokens::isControl(id)) continue;
    const auto entry = models_.vocabulary.find(id);
    // Unlike decode, empty vocabulary strings are skipped here too, so that every token gets a
    // slot.
    if (entry != models_.vocabulary.end() && !entry->second.empty()) tokens.push_back(entry->second);
  }
  if (tokens.empty()) return {};

  std::vector<float> weights;
  weights.reserve(alphas.size() * upsampling + 1);
  // Each 60 ms weight is repeated over three 20 ms steps, and the tail weight 0.45 is appended.
  // This roughly triples the sum, so the count usually needs the rescaling below.
  for (float w : alphas) weights.insert(weights.end(), upsampling, w);
  weights.push_back(ParaformerConfig::cifTailThreshold);
  auto fires = cifWoHiddenFireIndices(weights, fireThreshold);
  const auto wanted = static_cast<float>(tokens.size() + 1);
  // tokens + 1 fires are wanted, with the extra one closing the last token. For example, 2 tokens
  // with weights summing to 2.0 give an upsampled sum of 6.45, which is scaled by 3 / 6.45 ≈
  // 0.465. Whatever count the second pass yields is used.
  if (fires.size() != tokens.size() + 1) {
    // One rescaling towards a fire per token plus the tail; its count stands.
    float sum = 0.0f;
    for (float w : weights) sum += w;
    if (sum <= weightSumFloor) sum = weightSumFloor;
    const float scale = wanted / sum;
    for (float& w : weights) w *= scale;
    fires = cifWoHiddenFireIndices(weights, fireThreshold);
  }
  // At least two fires are needed to bound one segment.
  if (fires.size() < 2) return {};

  std::vector<double> times;
  // Step index × 0.02 s, e.g. index 50 gives 1.0 s.
  for (int64_t fire : fires) times.push_back(static_cast<double>(fire) * stepSeconds);

  const auto envelope = smooth(energyEnvelope(audio, static_cast<double>(ParaformerConfig::sampleRate), envelopeSeconds),
                               smoothingWindow);
  float silence = envelope.empty() ? silenceFloor : percentile(envelope, silencePercentile) * silenceFactor;
  if (silence <= silenceFloor) silence = silenceFloor;

  // Tokens beyond the fire count are dropped, e.g. 5 tokens with 4 fires give 3 segments.
  const std::size_t segments = std::min(times.size() - 1, tokens.size());
  std::vector<float> intervals;
  for (std::size_t k = 1; k < segments; ++k) intervals.push_back(static_cast<float>(times[k] - times[k - 1]));
  // Twice the lower median of the intervals between consecutive fires. With a single segment there
  // are no intervals, and the cap is 0.6 s.
  const double slotCap = intervals.empty() ? static_cast<double>(lonelySlotCap)
                                           : static_cast<double>(percentile(intervals, 0.5f)) * 2;
  const double duration = static_cast<double>(audio.size()) / static_cast<double>(ParaformerConfig::sampleRate);

  std::vector<TimestampedSegment> raw;
  double previousEnd = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const double fire = times[i];
    const double gap = i + 1 < segments ? times[i + 1] - fire
                                        : std::min(slotCap > lastSlotFloor ? slotCap : lastSlotFloor, duration - fire);
    // For example, fire 1.0 s and gap 0.2 s give 1.5 × 0.2 + 1.0 + 0.15 = 1.45 s.
    const double reach = std::min(reachFactor * gap + fire + reachMargin, duration);

    std::optional<Run> chosen;
    if (!envelope.empty() && previousEnd < reach) {
      // The search starts at the frame of the previous end, truncated, so this token looks only
      // after the one before it.
      const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(previousEnd / envelopeSeconds));
      const auto e = static_cast<int64_t>(reach / envelopeSeconds);
      const auto frames = static_cast<int64_t>(envelope.size());
      if (a < frames) {
        // b is kept at or after a and within the last frame.
        const int64_t b = std::min(std::max(a, e), frames - 1);
        const auto fireFrame = static_cast<int64_t>(fire / envelopeSeconds);
        for (const Run& run : voicedRuns(envelope, silence, a, b))
          if (!chosen || std::llabs(run.first + run.last - 2 * fireFrame) <
                             std::llabs(chosen->first + chosen->last - 2 * fireFrame))
            chosen = run;
      }
    }
    TimestampedSegment segment{0, 0, tokens[i]};
    if (chosen) {
      // The end is the start of the run's last frame, so frames 100–102 give 1.00–1.02 s.
      segment.startTime = static_cast<double>(chosen->first) * envelopeSeconds;
      segment.endTime = static_cast<double>(chosen->last) * envelopeSeconds;
    } else {
      // Without a voiced run, the token follows the previous end for max(gap, 0.1) s, capped at
      // the duration.
      segment.startTime = previousEnd;
      segment.endTime = std::min(previousEnd + (gap > shortestSlot ? gap : shortestSlot), duration);
    }
    // The next token's search begins at this end.
    previousEnd = segment.endTime;
    raw.push_back(std::move(segment));
  }
  return mergeWordPieces(raw);
}

}  // namespace tessaro
