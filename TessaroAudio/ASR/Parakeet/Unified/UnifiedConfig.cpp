/*
 * Implements UnifiedConfig's derived sizes with checked 64-bit arithmetic. add and multiply send
 * any overflow through refuse, which throws ASRError processingFailed with a shared prefix.
 * validate checks the direct fields first, then calls each derived-size getter only so that it can
 * throw, and discards the results.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <limits>

namespace tessaro {

namespace {

[[noreturn]] void refuse(const std::string& problem) {
  throw ASRError::processingFailed("Invalid Unified configuration: " + problem);
}

std::int64_t add(std::int64_t a, std::int64_t b, const char* what) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) refuse(std::string(what) + " overflows");
  return sum;
}

std::int64_t multiply(std::int64_t a, std::int64_t b, const char* what) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) refuse(std::string(what) + " overflows");
  return product;
}

}  // namespace

std::string UnifiedConfig::contextSuffix() const {
  return std::to_string(leftFrames) + "_" + std::to_string(chunkFrames) + "_" + std::to_string(rightFrames);
}

std::int64_t UnifiedConfig::windowSamples() const {
  // At the defaults, (70 + 13 + 13) × 1280 = 122880 samples.
  const std::int64_t frames = add(add(leftFrames, chunkFrames, "the window"), rightFrames, "the window");
  return multiply(frames, frameSamples, "the window");
}

std::int64_t UnifiedConfig::chunkSamples() const { return multiply(chunkFrames, frameSamples, "the chunk"); }

std::int64_t UnifiedConfig::rightSamples() const { return multiply(rightFrames, frameSamples, "the look-ahead"); }

std::int64_t UnifiedConfig::latencyMs() const {
  // latencyMs can be called without validate, so it refuses a zero divisor itself. A negative rate
  // passes this check.
  if (sampleRate == 0) refuse("the sample rate is 0");
  // At the defaults, (13 + 13) × 1280 = 33280 samples, and 33280 × 1000 / 16000 = 2080 ms.
  const std::int64_t samples = multiply(add(chunkFrames, rightFrames, "the latency"), frameSamples, "the latency");
  const std::int64_t scaled = multiply(samples, 1000, "the latency");
  // INT64_MIN / −1 is the one 64-bit division whose result does not fit.
  if (scaled == std::numeric_limits<std::int64_t>::min() && sampleRate == -1) refuse("the latency overflows");
  return scaled / sampleRate;
}

const UnifiedConfig& UnifiedConfig::validated() const {
  validate();
  return *this;
}

void UnifiedConfig::validate() const {
  // The checks run in this order, so the message names the first field that fails.
  if (sampleRate < 1) refuse("the sample rate " + std::to_string(sampleRate) + " is below 1");
  if (frameSamples < 1) refuse("the frame length " + std::to_string(frameSamples) + " is below 1");
  if (blankIdx < std::numeric_limits<std::int32_t>::min() || blankIdx > std::numeric_limits<std::int32_t>::max())
    refuse("the blank id " + std::to_string(blankIdx) + " does not fit in 32 bits");
  // These are called for their overflow checks alone. latencyMs runs only after the sample rate is
  // known to be at least 1.
  windowSamples();
  chunkSamples();
  rightSamples();
  latencyMs();
}

}  // namespace tessaro
