#pragma once
// How the sliding-window recognizer cuts continuous 16 kHz audio into
// overlapping windows and when a window's text counts as confirmed.
// A plain value: copy it freely and use it from any thread.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtConfig.h"
#include "TessaroAudio/Shared/Language.h"

#include <cstdint>
#include <optional>

namespace tessaro {

struct SlidingWindowAsrConfig {
  static constexpr int64_t sampleRate = 16000;
  // The most samples the batch model accepts in one window (15 s).
  static constexpr int64_t maximumWindowSamples = 240000;

  double chunkSeconds = 11.0;            // new audio each window contributes; windows advance by this much
  double hypothesisChunkSeconds = 2.0;   // carried for callers; the windowing does not read it
  double leftContextSeconds = 2.0;       // audio before the centre part
  double rightContextSeconds = 2.0;      // audio after the centre part (regular windows only)
  double minContextForConfirmation = 10.0;  // seconds received before any window can be confirmed
  double confirmationThreshold = 0.85;   // smallest window confidence that confirms
  std::optional<TdtConfig> tdtConfig;    // absent: the default decoding settings
  std::optional<Language> language;      // absent: no hint

  // chunkSeconds = chunkDuration, hypothesis chunk min(chunkDuration × 0.5, 1.0),
  // contexts 2.0, minimum context 10.0, no decoding settings, no language.
  static SlidingWindowAsrConfig custom(double chunkDuration, double confirmationThreshold);

  static const SlidingWindowAsrConfig& defaultConfig();
  static const SlidingWindowAsrConfig& streaming();

  SlidingWindowAsrConfig applying(TdtConfig config) const;
  SlidingWindowAsrConfig applying(std::optional<Language> newLanguage) const;

  // A length in seconds as whole samples, truncated toward zero.
  static int64_t samplesOf(double seconds);

  // left + chunk + right, each truncated to whole samples first.
  int64_t windowSamples() const;
  // The package's batch settings with tdtConfig in place of the default decoding settings.
  ASRConfig asrConfig() const;

  // Throws SlidingWindowAsrError.invalidConfiguration for a window above the
  // model's maximum, a chunk that is not above zero or not finite, context
  // lengths that are negative or not finite, and lengths whose sample counts
  // do not fit an integer: such a stream would never advance.
  void validate() const;
};

}  // namespace tessaro
