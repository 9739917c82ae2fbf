#pragma once
// One timed piece of a Paraformer transcript.

#include <string>

namespace tessaro {

struct TimestampedSegment {
  double startTime = 0;  // seconds from the start of the input, never negative
  double endTime = 0;    // seconds
  std::string text;
  bool operator==(const TimestampedSegment&) const = default;
};

}  // namespace tessaro
