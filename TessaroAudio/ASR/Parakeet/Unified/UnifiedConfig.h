#pragma once
// The window geometry and decoder sizes of the Parakeet Unified transducer,
// shared by its streaming and offline recognizers: a streaming window is
// leftFrames of past context, chunkFrames decoded per step and rightFrames of
// look-ahead, each encoder frame frameSamples long.
//
// The derived sizes are computed on demand; an arithmetic overflow, a sample
// rate or frame length below 1 or a blank id beyond 32 bits is an error
// (ASRError.processingFailed), never a wrapped result.

#include <cstdint>
#include <string>

namespace tessaro {

struct UnifiedConfig {
  std::int64_t leftFrames = 70;
  std::int64_t chunkFrames = 13;
  std::int64_t rightFrames = 13;
  std::int64_t sampleRate = 16000;
  std::int64_t frameSamples = 1280;
  std::int64_t melFeatures = 128;
  std::int64_t decoderLayers = 2;
  std::int64_t decoderHidden = 640;
  std::int64_t blankIdx = 1024;
  std::int64_t maxSymbolsPerFrame = 10;

  // "left_chunk_right", e.g. "70_13_13".
  std::string contextSuffix() const;
  // (left + chunk + right) × frameSamples.
  std::int64_t windowSamples() const;
  std::int64_t chunkSamples() const;
  std::int64_t rightSamples() const;
  // (chunk + right) × frameSamples × 1000 / sampleRate, rounded toward zero.
  std::int64_t latencyMs() const;

  // Throws ASRError.processingFailed naming the first problem: a sample rate
  // or frame length below 1, a blank id outside 32 bits, or a derived size
  // that overflows.
  void validate() const;
  // The configuration itself once validate() has passed: for member
  // initialisers that must check it first.
  const UnifiedConfig& validated() const;

  bool operator==(const UnifiedConfig&) const = default;
};

}  // namespace tessaro
