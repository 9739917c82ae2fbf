#pragma once
// The optional timing and memory record of a recognition result.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tessaro {

struct ASRPerformanceMetrics {
  double preprocessorTime = 0;     // seconds
  double encoderTime = 0;          // seconds
  double decoderTime = 0;          // seconds
  double totalProcessingTime = 0;  // seconds
  float rtfx = 0;                  // audio duration over processing time
  float peakMemoryMB = 0;
  std::optional<float> gpuUtilization;  // percent; absent when unknown

  // Eight lines, no trailing newline:
  // "Performance Metrics:\n- Preprocessor: 0.012s\n…\n- GPU Utilization: N/A".
  std::string summary() const;

  // A JSON object keyed by the field names; "gpuUtilization" only when present.
  nlohmann::json toJson() const;
  // Requires the six other keys with numbers; unknown keys are ignored.
  // Throws nlohmann::json::exception for a missing or mistyped key.
  static ASRPerformanceMetrics fromJson(const nlohmann::json& json);

  bool operator==(const ASRPerformanceMetrics&) const = default;
};

}  // namespace tessaro
