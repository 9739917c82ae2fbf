#pragma once
// Settings of the whole-file Sortformer diarizer: fixed model windows of
// windowOutputFrames output frames (subsamplingFactor mel frames each), of
// which overlapOutputFrames are shared by consecutive windows.

#include "TessaroAudio/ModelNames/SortformerModelNames.h"

#include <cstdint>

namespace tessaro {

struct OfflineSortformerConfig {
  ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
  int windowOutputFrames = 384;
  int subsamplingFactor = 8;
  int numSpeakers = 4;
  int melFeatures = 128;
  int sampleRate = 16000;
  int melWindow = 400;  // samples
  int melStride = 160;  // samples
  int overlapOutputFrames = 100;

  // The preset with the given precision and overlap.
  static OfflineSortformerConfig make(ModelNames::Sortformer::ModelPrecision precision, int overlapOutputFrames);
  // fp16 with an overlap of 100 output frames.
  static OfflineSortformerConfig offlineV2_1();

  // Seconds per output frame (0.08 for the preset).
  float frameDurationSeconds() const;
  // Mel frames per model window (3072 for the preset).
  int64_t windowMelFrames() const;

  // Throws SortformerError::configurationError when the mel fields differ
  // from the diarizer's fixed front end (16 kHz, 128 bands, window 400, hop
  // 160) or a window, subsampling or slot count is below 1: the model would
  // otherwise be fed features it was not trained on, or nothing at all.
  void validate() const;

  bool operator==(const OfflineSortformerConfig&) const = default;
};

}  // namespace tessaro
