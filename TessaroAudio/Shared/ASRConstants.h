#pragma once
// Fixed numbers of the batch Parakeet transducer recognizer: audio rate,
// encoder frame geometry, the longest input of one model call, tolerances,
// confidence bounds and a few vocabulary ids.

#include <array>
#include <string_view>

namespace tessaro::ASRConstants {

inline constexpr int sampleRate = 16000;                // samples per second
inline constexpr int maxModelSamples = 240000;          // one model call: 15 s at 16 kHz
inline constexpr double maxDurationSeconds = 15.0;
inline constexpr double minimumAudioDurationSeconds = 0.3;
inline constexpr int melHopSize = 160;                  // samples between mel frames (10 ms)
inline constexpr int encoderSubsampling = 8;            // mel frames per encoder frame
inline constexpr int samplesPerEncoderFrame = 1280;     // melHopSize × encoderSubsampling
inline constexpr double secondsPerEncoderFrame = 0.08;
inline constexpr int encoderHiddenSize = 1024;          // width of one encoder output frame
inline constexpr int decoderHiddenSize = 640;           // prediction network hidden and cell state
inline constexpr int standardOverlapFrames = 25;        // encoder frames (2 s)
inline constexpr int duplicateFrameTolerance = 25;      // encoder frames
inline constexpr double highWERThreshold = 0.15;
inline constexpr float minConfidence = 0.1f;
inline constexpr float maxConfidence = 1.0f;
inline constexpr std::string_view sentencePieceWordBoundary = "\xE2\x96\x81";  // U+2581
// Vocabulary ids of the punctuation pieces of the Parakeet vocabulary, in this order.
inline constexpr std::array<int, 3> punctuationTokens{7883, 7952, 7948};

static_assert(samplesPerEncoderFrame == melHopSize * encoderSubsampling);

// Encoder frames covering `samples` samples: samples / 1280, rounded up.
constexpr int calculateEncoderFrames(int samples) {
  return samples / samplesPerEncoderFrame + (samples % samplesPerEncoderFrame > 0 ? 1 : 0);
}

// The fewest samples a recognition accepts at `rate`: rate × 0.3, truncated.
constexpr int minimumRequiredSamples(int rate) {
  return static_cast<int>(static_cast<double>(rate) * minimumAudioDurationSeconds);
}

}  // namespace tessaro::ASRConstants
