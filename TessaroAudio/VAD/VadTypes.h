#pragma once
// Value types of the voice-activity detectors: configuration, the Silero
// model's recurrent state, per-window results, streaming state and events,
// speech segments and the detector's error.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ml/ModelConfiguration.h"

namespace tessaro {

struct VadConfig {
  // A window whose speech probability is at or above this counts as voice.
  float defaultThreshold = 0.85f;
  bool debugMode = false;
  // Where the model runs once loaded.
  platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;

  static VadConfig defaultConfig() { return {}; }
};

// Handed from one 4096-sample window to the next.
struct VadState {
  static constexpr std::size_t stateLength = 128;
  static constexpr std::size_t contextLength = 64;

  std::vector<float> hiddenState = std::vector<float>(stateLength, 0.0f);
  std::vector<float> cellState = std::vector<float>(stateLength, 0.0f);
  // The last 64 samples of the previous window.
  std::vector<float> context = std::vector<float>(contextLength, 0.0f);

  static VadState initial() { return {}; }
};

struct VadResult {
  float probability = 0;
  bool isVoiceActive = false;
  double processingTime = 0;  // seconds
  VadState outputState;
};

// Times in seconds.
struct VadSegment {
  double startTime = 0;
  double endTime = 0;

  double duration() const { return endTime - startTime; }
  // Sample indices at `sampleRate`, truncated toward zero.
  std::int64_t startSample(int sampleRate) const;
  std::int64_t endSample(int sampleRate) const;
  std::int64_t sampleCount(int sampleRate) const { return endSample(sampleRate) - startSample(sampleRate); }

  bool operator==(const VadSegment&) const = default;
};

struct VadStreamEvent {
  enum class Kind { speechStart, speechEnd };
  Kind kind = Kind::speechStart;
  std::int64_t sampleIndex = 0;
  std::optional<double> time;  // seconds

  bool isStart() const { return kind == Kind::speechStart; }
  bool isEnd() const { return kind == Kind::speechEnd; }
};

struct VadStreamState {
  VadState modelState;
  bool triggered = false;  // inside speech
  std::optional<std::int64_t> tempEndSample;  // where a possible end of speech began
  std::int64_t processedSamples = 0;

  static VadStreamState initial() { return {}; }
};

struct VadStreamResult {
  VadStreamState state;
  std::optional<VadStreamEvent> event;
  float probability = 0;
};

// what() is the user-facing description.
class VadError : public std::runtime_error {
public:
  enum class Kind { modelProcessingFailed, notInitialized, modelLoadingFailed };

  static VadError modelProcessingFailed(const std::string& detail);
  static VadError notInitialized();
  static VadError modelLoadingFailed();

  Kind kind() const { return kind_; }
  // The text of modelProcessingFailed; empty for the other cases.
  const std::string& detail() const { return detail_; }

private:
  VadError(Kind kind, std::string detail, const std::string& description)
      : std::runtime_error(description), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace tessaro
