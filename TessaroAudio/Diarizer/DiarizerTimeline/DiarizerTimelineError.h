#pragma once
// A prediction list handed to a timeline whose length is not a multiple of
// the speaker count.

#include <cstdint>
#include <exception>
#include <string>

namespace tessaro {

class DiarizerTimelineError : public std::exception {
public:
  enum class Kind { misalignedFinalizedPredictions, misalignedTentativePredictions };

  static DiarizerTimelineError misalignedFinalizedPredictions(int64_t count, int64_t speakers) {
    return {Kind::misalignedFinalizedPredictions, count, speakers};
  }
  static DiarizerTimelineError misalignedTentativePredictions(int64_t count, int64_t speakers) {
    return {Kind::misalignedTentativePredictions, count, speakers};
  }

  Kind kind() const { return kind_; }
  int64_t predictionCount() const { return count_; }
  int64_t speakerCount() const { return speakers_; }
  // "The number of finalized predictions (10) isn't a multiple of the speaker count (4)."
  const std::string& errorDescription() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  DiarizerTimelineError(Kind kind, int64_t count, int64_t speakers);

  Kind kind_;
  int64_t count_;
  int64_t speakers_;
  std::string message_;
};

}  // namespace tessaro
