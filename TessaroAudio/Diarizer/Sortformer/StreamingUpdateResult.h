#pragma once
// What one streaming Sortformer step gives: probabilities that will not
// change and probabilities later chunks may revise, frame-major with
// `numSpeakers` values per frame.

#include <cstdint>
#include <vector>

namespace tessaro {

class StreamingUpdateResult {
public:
  // `numSpeakers` must not be 0.
  StreamingUpdateResult(std::vector<float> confirmed, std::vector<float> tentative, int64_t numSpeakers)
      : confirmed_(std::move(confirmed)), tentative_(std::move(tentative)), numSpeakers_(numSpeakers) {}

  const std::vector<float>& confirmed() const { return confirmed_; }
  const std::vector<float>& tentative() const { return tentative_; }
  int64_t numSpeakers() const { return numSpeakers_; }
  int64_t confirmedFrameCount() const { return static_cast<int64_t>(confirmed_.size()) / numSpeakers_; }
  int64_t tentativeFrameCount() const { return static_cast<int64_t>(tentative_.size()) / numSpeakers_; }

private:
  std::vector<float> confirmed_;
  std::vector<float> tentative_;
  int64_t numSpeakers_;
};

}  // namespace tessaro
