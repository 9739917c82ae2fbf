#include "TessaroAudio/Diarizer/Clustering/SpeakerDate.h"

#include <cmath>

namespace tessaro {

namespace {

// Well inside the 64-bit microsecond range, so the rounded count never overflows.
constexpr double maximumSeconds = 9.0e12;

}  // namespace

SpeakerDate speakerDateNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

double secondsSince1970(SpeakerDate date) {
  return static_cast<double>(date.time_since_epoch().count()) / 1e6;
}

std::optional<SpeakerDate> speakerDateFromSecondsSince1970(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > maximumSeconds) return std::nullopt;
  return SpeakerDate(std::chrono::microseconds(std::llround(seconds * 1e6)));
}

}  // namespace tessaro
