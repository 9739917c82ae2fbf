#pragma once
// A read-only, stride-aware view of an encoder output [1, hidden, time] or
// [1, time, hidden] that copies one frame at a time into a model input buffer.
// The view keeps the array alive; it reads it in place, never copying it whole.

#include "platform/ml/MultiArray.h"

#include <cstdint>

namespace tessaro {

class EncoderFrameView {
public:
  // Throws ASRError.processingFailed: "Invalid encoder output shape: [..]",
  // "Unsupported batch dimension: N", "Encoder hidden size mismatch: [..],
  // expected N", "Encoder output has no frames", "Unsupported encoder output
  // type: <type>". Dimension 1 is tried as the hidden axis first.
  EncoderFrameView(const platform::ml::MultiArray& encoderOutput, int64_t validLength, int64_t expectedHiddenSize);

  // Writes frame `index` as hiddenSize() floats, one every `destinationStride`
  // elements. Throws ASRError.processingFailed for an index outside 0…count()-1
  // ("Encoder frame index out of range: N") and for strides that do not fit
  // 32 bits.
  void copyFrame(int64_t index, float* destination, int64_t destinationStride) const;

  int64_t hiddenSize() const { return hiddenSize_; }
  // Frames that may be read: min(time extent, valid length).
  int64_t count() const { return count_; }
  int64_t timeAxis() const { return timeAxis_; }
  int64_t hiddenAxis() const { return hiddenAxis_; }
  int64_t timeStride() const { return timeStride_; }
  int64_t hiddenStride() const { return hiddenStride_; }

private:
  platform::ml::MultiArray array_;
  int64_t hiddenSize_ = 0;
  int64_t count_ = 0;
  int64_t timeAxis_ = 2;
  int64_t hiddenAxis_ = 1;
  int64_t timeStride_ = 0;
  int64_t hiddenStride_ = 0;
  const float* basePointer_ = nullptr;
};

}  // namespace tessaro
