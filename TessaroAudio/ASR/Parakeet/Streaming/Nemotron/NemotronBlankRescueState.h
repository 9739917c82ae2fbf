#pragma once
// The blank-span rescue's bookkeeping for one stream: the frame of the next
// decoded chunk, the open span of loud rescue windows with its audio and
// lead-in, the latest quiet samples, and the two counters.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

struct NemotronBlankRescueState {
  static constexpr std::int64_t windowSamples = 1280;
  static constexpr std::size_t preRollCapacity = 3840;
  static constexpr std::size_t spanAudioLimit = 240000;
  static constexpr std::int64_t quietWindowsClosingSpan = 2;
  static constexpr std::int64_t loudWindowsForRescue = 2;

  std::int64_t rescueFrameCursor = 0;
  bool rescueSpanOpen = false;
  std::int64_t rescueSpanStartFrame = 0;
  std::int64_t rescueSpanLastSpeechFrame = 0;
  std::int64_t rescueSpanSpeechWindows = 0;
  std::int64_t rescueSpanPreRollFrames = 0;
  std::int64_t rescueSilentWindowRun = 0;
  std::vector<float> rescueSpanAudio;
  bool rescueSpanOverflowed = false;
  std::vector<float> rescuePreRollTail;
  bool inBlankRescue = false;
  std::int64_t detectedBlankSpanCount = 0;
  std::int64_t blankRescueCount = 0;
};

}  // namespace tessaro
