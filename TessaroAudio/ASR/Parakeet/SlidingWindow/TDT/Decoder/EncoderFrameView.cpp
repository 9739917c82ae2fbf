/*
 * Copies single frames out of an encoder output by following its strides, so either axis order is
 * read without transposing or copying the whole array. The constructor checks the shape and finds
 * the hidden axis by matching the expected size. It records both strides, clamps the readable
 * frame count to validLength, checks the type and keeps a float pointer into the data. copyFrame
 * then works from those fields on every call.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/EncoderFrameView.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace tessaro {

namespace {

bool fitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

EncoderFrameView::EncoderFrameView(const platform::ml::MultiArray& encoderOutput, int64_t validLength,
                                   int64_t expectedHiddenSize)
    : array_(encoderOutput), hiddenSize_(expectedHiddenSize) {
  const auto& shape = encoderOutput.shape();
  if (shape.size() != 3)
    throw ASRError::processingFailed("Invalid encoder output shape: " + platform::ml::MultiArray::describeShape(shape));
  if (shape[0] != 1) throw ASRError::processingFailed("Unsupported batch dimension: " + std::to_string(shape[0]));
  // Example: expecting 640, shape [1, 640, 188] makes axis 1 hidden and axis 2 time, and [1, 188,
  // 640] makes axis 2 hidden.
  if (shape[1] == expectedHiddenSize) {
    hiddenAxis_ = 1;
    timeAxis_ = 2;
  } else if (shape[2] == expectedHiddenSize) {
    hiddenAxis_ = 2;
    timeAxis_ = 1;
  } else {
    throw ASRError::processingFailed("Encoder hidden size mismatch: " +
                                     platform::ml::MultiArray::describeShape(shape) + ", expected " +
                                     std::to_string(expectedHiddenSize));
  }
  const auto& strides = encoderOutput.strides();
  timeStride_ = strides[static_cast<std::size_t>(timeAxis_)];
  hiddenStride_ = strides[static_cast<std::size_t>(hiddenAxis_)];
  // Example: a time extent of 188 with validLength 150 gives 150 readable frames; validLength 0 or
  // below throws next.
  count_ = std::min(shape[static_cast<std::size_t>(timeAxis_)], validLength);
  if (count_ < 1) throw ASRError::processingFailed("Encoder output has no frames");
  if (encoderOutput.dataType() != platform::ml::DataType::float32)
    throw ASRError::processingFailed("Unsupported encoder output type: " +
                                     std::string(platform::ml::dataTypeName(encoderOutput.dataType())));
  basePointer_ = encoderOutput.data<float>();
}

void EncoderFrameView::copyFrame(int64_t index, float* destination, int64_t destinationStride) const {
  if (index < 0 || index >= count_)
    throw ASRError::processingFailed("Encoder frame index out of range: " + std::to_string(index));
  // Checked on every copy rather than once, so each call on its own guards the arithmetic below.
  if (hiddenStride_ == 0) throw ASRError::processingFailed("Invalid hidden stride: 0");
  if (!fitsInt32(hiddenSize_)) throw ASRError::processingFailed("Hidden size exceeds supported range");
  if (!fitsInt32(hiddenStride_)) throw ASRError::processingFailed("Hidden stride exceeds supported range");
  if (!fitsInt32(destinationStride)) throw ASRError::processingFailed("Destination stride exceeds supported range");
  const float* source = basePointer_ + index * timeStride_;
  // A contiguous source and destination take one block move; memmove also tolerates overlap, and
  // an identical pointer skips the copy.
  if (hiddenStride_ == 1 && destinationStride == 1) {
    if (source != destination) std::memmove(destination, source, static_cast<std::size_t>(hiddenSize_) * sizeof(float));
    return;
  }
  // Strided path: for a contiguous [1, 640, 188] array the hidden stride is 188, so each hidden
  // value is read 188 floats after the previous one.
  for (int64_t i = 0; i < hiddenSize_; ++i) destination[i * destinationStride] = source[i * hiddenStride_];
}

}  // namespace tessaro
