#pragma once
// The verdict of an audio check of the chunked diarizer interface.

#include <string>
#include <vector>

namespace tessaro {

struct AudioValidationResult {
  bool isValid = false;
  float durationSeconds = 0;
  std::vector<std::string> issues;

  bool operator==(const AudioValidationResult&) const = default;
};

}  // namespace tessaro
