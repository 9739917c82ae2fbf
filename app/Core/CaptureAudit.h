#pragma once
// Whether a capture is long enough to transcribe, and the two messages for
// captures that yield nothing.

#include <cstddef>
#include <span>

namespace tolvane::CaptureAudit {

inline constexpr std::size_t minSamples = 4000;  // 0.25 s at 16 kHz
inline constexpr const char* tooShortMessage =
    "That was too short to transcribe. Hold the trigger key while you speak, then release it.";
inline constexpr const char* noSpeechMessage = "No speech was recognized in that recording, so nothing was inserted.";

enum class Verdict { ok, tooShort };

inline Verdict verdict(std::span<const float> samples) {
  return samples.size() < minSamples ? Verdict::tooShort : Verdict::ok;
}

}  // namespace tolvane::CaptureAudit
