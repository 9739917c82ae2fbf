#pragma once
// How long this build takes to recognize a 5 s dictation with each speech
// model, in seconds, on 4 threads of a desktop processor, as the engine
// benchmark measures it (bench_ParakeetEngine: the default 8-bit file on four
// cores of an AVX-512 server processor, native kernels, real-time factor 0.18).
// A model without a row has not been measured: its speed line names no figure
// until the user has dictated with it.

#include <optional>
#include <string_view>

namespace tolvane {

struct MeasuredSpeed {
  std::string_view model;  // TranscriptionModel::rawValue
  double seconds;
};

inline constexpr MeasuredSpeed measuredSpeeds[] = {
    {"parakeet-tdt-0.6b-v3", 0.9},
};

// The measured seconds of `model`, or nothing when it has no row.
constexpr std::optional<double> measuredSeconds(std::string_view model) {
  for (const MeasuredSpeed& row : measuredSpeeds) {
    if (row.model == model) return row.seconds;
  }
  return std::nullopt;
}

}  // namespace tolvane
