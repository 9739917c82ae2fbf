#pragma once
// What the sliding-window recognizer publishes once per recognized window.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

struct SlidingWindowTranscriptionUpdate {
  std::string text;  // this window's text (rescored when it was confirmed and boosting is on)
  bool isConfirmed = false;
  float confidence = 0;  // 0.1…1
  std::chrono::system_clock::time_point timestamp;
  std::vector<int64_t> tokenIds;         // after the overlap with earlier windows was removed
  std::vector<TokenTiming> tokenTimings;  // seconds from the start of the stream

  // The texts of tokenTimings, in order.
  std::vector<std::string> tokens() const {
    std::vector<std::string> out;
    out.reserve(tokenTimings.size());
    for (const TokenTiming& timing : tokenTimings) out.push_back(timing.token);
    return out;
  }
};

}  // namespace tessaro
