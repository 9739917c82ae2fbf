#pragma once
// The settings of a diarizer timeline: slots, frame length, the onset/offset
// hysteresis, padding and minimum lengths in frames, how many finalized
// frames to keep, the activity measure and whether segments are stored.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerActivityType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

// round(seconds ÷ frameDurationSeconds) computed in 32-bit floats, halves
// away from zero (0.12 s at 0.08 s frames is 1.5 → 2). Throws
// std::invalid_argument when the quotient is not finite or does not fit a
// 64-bit integer (for example with a zero frame duration).
int64_t framesForSeconds(float seconds, float frameDurationSeconds);

struct DiarizerTimelineConfig {
  // Speaker slots; every prediction frame holds this many values.
  int64_t numSpeakers = 1;
  float frameDurationSeconds = 0.08f;
  // A silent slot starts a run at a probability strictly above this.
  float onsetThreshold = 0.5f;
  // A speaking slot keeps speaking while the probability is at least this.
  float offsetThreshold = 0.5f;
  // Frames added before a run's first active frame.
  int64_t onsetPadFrames = 0;
  // Frames added after a run: its padded end is the first inactive frame plus this.
  int64_t offsetPadFrames = 0;
  // Active frames a run needs to create or extend a segment.
  int64_t minFramesOn = 0;
  // A run whose padded start lies at most this many frames after the padded
  // end of the slot's last segment continues it.
  int64_t minFramesOff = 0;
  // Finalized frames kept (oldest dropped first); 0 keeps none, absent all.
  std::optional<int64_t> maxStoredFrames;
  DiarizerActivityType activityType = DiarizerActivityType::sigmoids;
  // Whether the timeline keeps speakers and their segments; when false
  // segments only come back in updates.
  bool storeSegments = true;

  // Thresholds 0.5/0.5, no pads or minimum lengths, every frame kept.
  static DiarizerTimelineConfig defaultConfig(int64_t numSpeakers, float frameDurationSeconds);
  // Four slots of 0.08 s, otherwise as defaultConfig.
  static DiarizerTimelineConfig sortformerDefault();
  // All settings, pads and minimum lengths in frames; absent slots give 1 and
  // an absent frame duration 0.08 s.
  static DiarizerTimelineConfig withFrames(std::optional<int64_t> numSpeakers,
                                           std::optional<float> frameDurationSeconds, float onsetThreshold,
                                           float offsetThreshold, int64_t onsetPadFrames, int64_t offsetPadFrames,
                                           int64_t minFramesOn, int64_t minFramesOff,
                                           DiarizerActivityType activityType = DiarizerActivityType::sigmoids,
                                           std::optional<int64_t> maxStoredFrames = std::nullopt,
                                           bool storeSegments = true);
  // The same with pads and minimum lengths in seconds, converted by
  // framesForSeconds after the absent values are filled in (may throw).
  static DiarizerTimelineConfig withSeconds(std::optional<int64_t> numSpeakers,
                                            std::optional<float> frameDurationSeconds, float onsetThreshold,
                                            float offsetThreshold, float onsetPadSeconds, float offsetPadSeconds,
                                            float minDurationOn, float minDurationOff,
                                            DiarizerActivityType activityType = DiarizerActivityType::sigmoids,
                                            std::optional<int64_t> maxStoredFrames = std::nullopt,
                                            bool storeSegments = true);

  // The frame settings in seconds. Setters convert with framesForSeconds and
  // change nothing when it throws.
  float onsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(onsetPadFrames); }
  float offsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(offsetPadFrames); }
  float minDurationOn() const { return frameDurationSeconds * static_cast<float>(minFramesOn); }
  float minDurationOff() const { return frameDurationSeconds * static_cast<float>(minFramesOff); }
  void setOnsetPadSeconds(float seconds) { onsetPadFrames = framesForSeconds(seconds, frameDurationSeconds); }
  void setOffsetPadSeconds(float seconds) { offsetPadFrames = framesForSeconds(seconds, frameDurationSeconds); }
  void setMinDurationOn(float seconds) { minFramesOn = framesForSeconds(seconds, frameDurationSeconds); }
  void setMinDurationOff(float seconds) { minFramesOff = framesForSeconds(seconds, frameDurationSeconds); }

  // The first setting a timeline cannot work with, or nothing: fewer than 1
  // slot, a frame duration not positive and finite, a negative pad, minimum
  // length or maxStoredFrames, or one past 2^56 frames.
  std::optional<std::string> validate() const;

  bool operator==(const DiarizerTimelineConfig&) const = default;
};

}  // namespace tessaro
