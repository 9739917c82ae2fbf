/*
 * Converts timeline settings between seconds and frames, builds preset configurations and checks
 * them. The factory functions only fill in fields and never call validate, so a config they return
 * may still hold values a timeline refuses with std::invalid_argument. withSeconds is the only
 * factory that can throw, through framesForSeconds, and it throws before any config is built.
 * evaluationFunction picks the per-frame activity measure from the activity type.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"

#include <cmath>
#include <stdexcept>

namespace tessaro {

namespace {

// The sigmoids measure: the probability is used unchanged as the frame's activity.
float sigmoidEvaluation(float probability) { return probability; }
// Delegates to evaluateActivity with the logits type; the mapping itself lives there.
float logitEvaluation(float probability) { return evaluateActivity(DiarizerActivityType::logits, probability); }

// 2^63 as a float: the first value past the 64-bit range.
constexpr float integerLimit = 9.223372036854775808e18f;
// Far beyond any real stream, and small enough that frame arithmetic with the
// pads and minimum lengths never overflows.
constexpr int64_t maxFrameSetting = int64_t{1} << 56;

}  // namespace

// Every type other than logits, sigmoids included, gets the identity function; both targets are
// plain functions, so the returned pointer stays valid for the whole program.
DiarizerEvaluationFunction evaluationFunction(DiarizerActivityType type) {
  return type == DiarizerActivityType::logits ? &logitEvaluation : &sigmoidEvaluation;
}

int64_t framesForSeconds(float seconds, float frameDurationSeconds) {
  const float quotient = seconds / frameDurationSeconds;
  // Rejects NaN (0 s at 0 s per frame), infinities (1 s at 0 s per frame) and quotients llround
  // cannot represent; -2^63 itself passes, since it is exactly the smallest int64_t.
  if (!std::isfinite(quotient) || quotient >= integerLimit || quotient < -integerLimit) {
    throw std::invalid_argument("a value of " + std::to_string(seconds) + " s at " +
                                std::to_string(frameDurationSeconds) + " s per frame has no frame count");
  }
  // llround rounds halves away from zero, so -0.12 s at 0.08 s frames gives -1.5 → -2; negative
  // counts come back as they are and are left for validate to reject.
  return static_cast<int64_t>(std::llround(quotient));
}

DiarizerTimelineConfig DiarizerTimelineConfig::defaultConfig(int64_t numSpeakers, float frameDurationSeconds) {
  DiarizerTimelineConfig config;
  config.numSpeakers = numSpeakers;
  config.frameDurationSeconds = frameDurationSeconds;
  return config;
}

DiarizerTimelineConfig DiarizerTimelineConfig::sortformerDefault() { return defaultConfig(4, 0.08f); }

DiarizerTimelineConfig DiarizerTimelineConfig::withFrames(std::optional<int64_t> numSpeakers,
                                                          std::optional<float> frameDurationSeconds,
                                                          float onsetThreshold, float offsetThreshold,
                                                          int64_t onsetPadFrames, int64_t offsetPadFrames,
                                                          int64_t minFramesOn, int64_t minFramesOff,
                                                          DiarizerActivityType activityType,
                                                          std::optional<int64_t> maxStoredFrames, bool storeSegments) {
  // No range checks here: out-of-range values survive until validate is called.
  DiarizerTimelineConfig config;
  config.numSpeakers = numSpeakers.value_or(1);
  config.frameDurationSeconds = frameDurationSeconds.value_or(0.08f);
  config.onsetThreshold = onsetThreshold;
  config.offsetThreshold = offsetThreshold;
  config.onsetPadFrames = onsetPadFrames;
  config.offsetPadFrames = offsetPadFrames;
  config.minFramesOn = minFramesOn;
  config.minFramesOff = minFramesOff;
  config.maxStoredFrames = maxStoredFrames;
  config.activityType = activityType;
  config.storeSegments = storeSegments;
  return config;
}

DiarizerTimelineConfig DiarizerTimelineConfig::withSeconds(std::optional<int64_t> numSpeakers,
                                                           std::optional<float> frameDurationSeconds,
                                                           float onsetThreshold, float offsetThreshold,
                                                           float onsetPadSeconds, float offsetPadSeconds,
                                                           float minDurationOn, float minDurationOff,
                                                           DiarizerActivityType activityType,
                                                           std::optional<int64_t> maxStoredFrames,
                                                           bool storeSegments) {
  // The absent duration is filled in first, so the four conversions and the stored frame length
  // use the same value.
  const float frame = frameDurationSeconds.value_or(0.08f);
  return withFrames(numSpeakers, frame, onsetThreshold, offsetThreshold, framesForSeconds(onsetPadSeconds, frame),
                    framesForSeconds(offsetPadSeconds, frame), framesForSeconds(minDurationOn, frame),
                    framesForSeconds(minDurationOff, frame), activityType, maxStoredFrames, storeSegments);
}

// Checks run in order and the first failure wins: with numSpeakers 0 and a negative pad, only the
// slot message comes back.
std::optional<std::string> DiarizerTimelineConfig::validate() const {
  if (numSpeakers < 1) return "numSpeakers must be at least 1, not " + std::to_string(numSpeakers);
  // Zero, negative, NaN and infinite durations all fail this test.
  if (!(std::isfinite(frameDurationSeconds) && frameDurationSeconds > 0)) {
    return "frameDurationSeconds must be positive and finite, not " + std::to_string(frameDurationSeconds);
  }
  // The frame counts share one table, so each gets the same two bounds and names itself in the
  // message; an absent maxStoredFrames is checked as 0 and always passes.
  const struct {
    const char* name;
    int64_t value;
  } counts[] = {{"onsetPadFrames", onsetPadFrames},
                {"offsetPadFrames", offsetPadFrames},
                {"minFramesOn", minFramesOn},
                {"minFramesOff", minFramesOff},
                {"maxStoredFrames", maxStoredFrames.value_or(0)}};
  for (const auto& count : counts) {
    if (count.value < 0) return std::string(count.name) + " must not be negative, not " + std::to_string(count.value);
    // The 2^56 cap leaves headroom, so a frame index plus pads and minimum lengths stays inside
    // int64_t.
    if (count.value > maxFrameSetting) {
      return std::string(count.name) + " must be at most 2^56 frames, not " + std::to_string(count.value);
    }
  }
  return std::nullopt;
}

}  // namespace tessaro
