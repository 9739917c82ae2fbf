/*
 * Holds the preset records of each settings group and builds a configuration either group by group
 * or from the flat form. It derives the window and step lengths in samples, clamping instead of
 * throwing, so those two getters answer even for a record that skipped validation. validate()
 * checks every rule and throws at the first one broken, while requireRepresentableWindow() runs
 * only the sample-count check, but stricter. Both withSpeakers() forms return an altered copy and
 * leave the receiver untouched.
 */
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <cmath>
#include <limits>

namespace tessaro {

// Each preset is value-initialized, so it equals the header's member defaults;
// Segmentation::community is, for example, a 10 s window at 16000 Hz with stepRatio 0.2.
const OfflineDiarizerConfig::Segmentation OfflineDiarizerConfig::Segmentation::community{};
const OfflineDiarizerConfig::Embedding OfflineDiarizerConfig::Embedding::community{};
const OfflineDiarizerConfig::Clustering OfflineDiarizerConfig::Clustering::community{};
const OfflineDiarizerConfig::VBx OfflineDiarizerConfig::VBx::community{};
const OfflineDiarizerConfig::PostProcessing OfflineDiarizerConfig::PostProcessing::community{};
const OfflineDiarizerConfig::ZeroVoteReembed OfflineDiarizerConfig::ZeroVoteReembed::disabled{};
const OfflineDiarizerConfig::Export OfflineDiarizerConfig::Export::none{};
const OfflineDiarizerConfig OfflineDiarizerConfig::defaultConfig{};

namespace {

// 2^63: the first double past the 64-bit integer range.
constexpr double kInt64Limit = 9223372036854775808.0;

// Truncates toward zero; values outside the 64-bit range clamp to its ends
// and NaN gives 0, so a record that skipped validation never overflows.
int64_t clampedTruncation(double value) {
  // NaN must be caught first: every comparison with NaN is false, so it would reach the cast,
  // whose result is undefined outside the target range.
  if (std::isnan(value)) return 0;
  // Also catches +infinity; 1e19 gives the 64-bit maximum.
  if (value >= kInt64Limit) return std::numeric_limits<int64_t>::max();
  // Strict because -2^63 itself converts exactly to the 64-bit minimum; only values below it, or
  // -infinity, clamp.
  if (value < -kInt64Limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Every rule except the batch-size limits reports through this as invalidConfiguration.
void require(bool holds, const std::string& text) {
  if (!holds) throw OfflineDiarizationError::invalidConfiguration(text);
}

}  // namespace

// Takes each group as given; nothing is checked until validate() runs.
OfflineDiarizerConfig::OfflineDiarizerConfig(Segmentation segmentation, Embedding embedding, Clustering clustering,
                                             VBx vbx, PostProcessing postProcessing, ZeroVoteReembed zeroVoteReembed,
                                             Export exportSettings, bool exposeChunkEmbeddings)
    : segmentation(std::move(segmentation)),
      embedding(std::move(embedding)),
      clustering(std::move(clustering)),
      vbx(std::move(vbx)),
      postProcessing(std::move(postProcessing)),
      zeroVoteReembed(std::move(zeroVoteReembed)),
      exportSettings(std::move(exportSettings)),
      exposeChunkEmbeddings(exposeChunkEmbeddings) {}

// Brace initialization is positional, so the flat fields land by the order of each group's
// members; reordering a group's fields in the header silently remaps them. The speaker counts stay
// absent, zero-vote re-embedding is off with its 0.4 s minimum, and chunk embeddings stay hidden.
OfflineDiarizerConfig::OfflineDiarizerConfig(const Flat& flat)
    : segmentation{flat.windowDuration,           flat.sampleRate,           flat.segmentationMinDurationOn,
                   flat.segmentationMinDurationOff, flat.segmentationStepRatio, flat.speechOnsetThreshold,
                   flat.speechOffsetThreshold},
      embedding{flat.embeddingBatchSize, flat.embeddingExcludeOverlap, flat.minSegmentDuration,
                flat.embeddingSkipStrategy},
      clustering{flat.clusteringThreshold, flat.Fa, flat.Fb, std::nullopt, std::nullopt, std::nullopt, true},
      vbx{flat.maxVBxIterations, flat.convergenceTolerance},
      postProcessing{flat.minGapDuration, flat.exclusiveSegments},
      zeroVoteReembed{false, 0.4},
      exportSettings{flat.embeddingExportPath},
      exposeChunkEmbeddings(false) {}

// With the defaults: 10.0 × 16000 = 160000 samples.
int64_t OfflineDiarizerConfig::samplesPerWindow() const {
  return clampedTruncation(segmentation.windowDurationSeconds * static_cast<double>(segmentation.sampleRate));
}

// Defaults give 0.2 × 160000 = 32000. A 3-sample window at ratio 0.2 gives 0.6, which truncates to
// 0 and is raised to 1, so the step is never zero.
int64_t OfflineDiarizerConfig::samplesPerStep() const {
  const int64_t step = clampedTruncation(segmentation.stepRatio * static_cast<double>(samplesPerWindow()));
  return step < 1 ? 1 : step;
}

// The exact count is cleared so that bounds and an exact count are never both set by this call.
OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(std::optional<int64_t> min, std::optional<int64_t> max) const {
  OfflineDiarizerConfig copy = *this;
  copy.clustering.minSpeakers = min;
  copy.clustering.maxSpeakers = max;
  copy.clustering.numSpeakers = std::nullopt;
  return copy;
}

// Clears both bounds, the reverse of the other overload.
OfflineDiarizerConfig OfflineDiarizerConfig::withSpeakers(int64_t exactly) const {
  OfflineDiarizerConfig copy = *this;
  copy.clustering.minSpeakers = std::nullopt;
  copy.clustering.maxSpeakers = std::nullopt;
  copy.clustering.numSpeakers = exactly;
  return copy;
}

// Every rule is written as the condition that must hold, so a NaN field fails it; the check order
// decides which error the caller sees when several rules break.
void OfflineDiarizerConfig::validate() const {
  const Segmentation& s = segmentation;
  const double threshold = clustering.threshold;
  require(threshold > 0 && threshold <= 2, "clustering.threshold must be within (0, 2], got " + doubleText(threshold));
  require(clustering.warmStartFa > 0 && clustering.warmStartFb > 0,
          "clustering warm-start Fa/Fb must be positive (Fa=" + doubleText(clustering.warmStartFa) +
              ", Fb=" + doubleText(clustering.warmStartFb) + ")");
  require(s.windowDurationSeconds > 0,
          "segmentation.windowDurationSeconds must be positive, got " + doubleText(s.windowDurationSeconds));
  require(s.sampleRate >= 1, "sampleRate must be positive");
  require(s.stepRatio > 0 && s.stepRatio <= 1,
          "segmentation.stepRatio must be within (0, 1], got " + doubleText(s.stepRatio));
  // Batch-size failures use their own error kind, invalidBatchSize, rather than
  // invalidConfiguration.
  if (!(embedding.batchSize >= 1)) throw OfflineDiarizationError::invalidBatchSize("embeddingBatchSize must be > 0");
  if (!(embedding.batchSize <= 32)) {
    throw OfflineDiarizationError::invalidBatchSize("embeddingBatchSize must be <= 32 to fit PLDA batch limits");
  }
  require(vbx.maxIterations >= 1, "maxVBxIterations must be > 0, got " + std::to_string(vbx.maxIterations));
  require(vbx.convergenceTolerance > 0, "convergenceTolerance must be positive");
  require(embedding.minSegmentDurationSeconds >= 0, "embedding.minSegmentDuration must be >= 0");
  require(postProcessing.minGapDurationSeconds >= 0, "minGapDuration must be >= 0");
  require(zeroVoteReembed.minDurationSeconds >= 0,
          "zeroVoteReembed.minDurationSeconds must be >= 0, got " + doubleText(zeroVoteReembed.minDurationSeconds));
  require(s.minDurationOn >= 0, "segmentation.minDurationOn must be >= 0");
  require(s.minDurationOff >= 0, "segmentation.minDurationOff must be >= 0");
  require(s.speechOnsetThreshold >= 0 && s.speechOnsetThreshold <= 1,
          "speechOnsetThreshold must be within [0, 1], got " + floatText(s.speechOnsetThreshold));
  // The offset may not exceed the onset: the defaults 0.5 and 0.5 pass, while onset 0.5 with
  // offset 0.6 fails.
  require(s.speechOffsetThreshold >= 0 && s.speechOffsetThreshold <= s.speechOnsetThreshold,
          "speechOffsetThreshold must be within [0, speechOnsetThreshold], got " + floatText(s.speechOffsetThreshold));
  // The window length in samples must exist as a 64-bit count: an infinite
  // window passes every rule above and would leave the sample counts undefined.
  const double samples = s.windowDurationSeconds * static_cast<double>(s.sampleRate);
  // No minimum of one sample here: a 0.00001 s window at 16000 Hz makes 0.16 samples and passes,
  // yet fails requireRepresentableWindow().
  require(std::isfinite(samples) && samples < kInt64Limit, windowSampleCountText());
}

void OfflineDiarizerConfig::requireRepresentableWindow() const {
  const double samples = segmentation.windowDurationSeconds * static_cast<double>(segmentation.sampleRate);
  // Adds samples ≥ 1 on top of validate()'s check, so 0.16 samples fails here and a zero-length
  // buffer is rejected.
  require(std::isfinite(samples) && samples < kInt64Limit && samples >= 1, windowSampleCountText());
}

// The text used by both validate() and requireRepresentableWindow().
std::string OfflineDiarizerConfig::windowSampleCountText() const {
  return "segmentation.windowDurationSeconds (" + doubleText(segmentation.windowDurationSeconds) +
         ") times sampleRate (" + std::to_string(segmentation.sampleRate) +
         ") must give a sample count that fits 64 bits";
}

}  // namespace tessaro
