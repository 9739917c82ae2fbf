#pragma once
// How long this build takes to recognize a dictation with each speech model,
// as its own benchmarks last measured it, for a model the user has not yet
// dictated with. Each row is the mean of the benchmark's recognitions, not
// its best, on the processor class `measuredProcessor` names:
// - Parakeet: bench_ParakeetEngine Dictation (ParakeetEngine::transcribe of
//   5 s, the default 8-bit file, 4 threads);
// - Whisper Base: bench_WhisperWindow BaseSizeRealTime (WhisperEngine::
//   transcribe of 10 s, a model of the base model's size, 4 threads).
// Last measured on 4 otherwise idle cores of an AVX-512 server processor with
// the kernels scripts/run builds for it: Parakeet 0.548 s (best 0.537,
// slowest 0.576; the portable build's 0.540 s), Whisper Base 0.702 s (best
// 0.672, slowest 0.817; the portable build's 0.724 s). A model without a row
// has not been measured: its speed line names no figure until the user has
// dictated with it.

#include <optional>
#include <string_view>

namespace tolvane {

struct MeasuredSpeed {
  std::string_view model;  // TranscriptionModel::rawValue
  double seconds;          // the recognition's mean time
  double dictationSeconds; // the length of the dictation measured
};

// Where the rows were measured, as the speed line names it.
inline constexpr std::string_view measuredProcessor = "4 cores of a server processor";

inline constexpr MeasuredSpeed measuredSpeeds[] = {
    {"parakeet-tdt-0.6b-v3", 0.548, 5},
    {"ggml-base.en.bin", 0.702, 10},
};

// The measured row of `model`, or nothing when it has none.
constexpr std::optional<MeasuredSpeed> measuredSpeed(std::string_view model) {
  for (const MeasuredSpeed& row : measuredSpeeds) {
    if (row.model == model) return row;
  }
  return std::nullopt;
}

}  // namespace tolvane
