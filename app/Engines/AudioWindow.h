#pragma once
// How many encoder positions Whisper runs over for a given amount of speech.
// The encoder works on positions of 20 ms: 50 per second of audio, 1500 for its
// full 30-second window. A short utterance gets a shorter window (at least
// 15 s, growing in steps of 5 s) so it does not pay for the full encoder pass.

#include <cstdint>

namespace tolvane::AudioWindow {

inline constexpr double positionsPerSecond = 50.0;
inline constexpr std::int32_t full = 1500;     // 30 s
inline constexpr std::int32_t floor = 750;     // 15 s, the smallest window used
inline constexpr double stepSeconds = 5.0;     // 250 positions

// The window for `speechSeconds` of speech: `full` when the amount is not a
// positive finite number or exceeds 30 s, otherwise the positions rounded up
// to a multiple of 250 and kept within [floor, full].
std::int32_t encoderContext(double speechSeconds);

// The seconds of audio a window covers.
double seconds(std::int32_t context);

}  // namespace tolvane::AudioWindow
