#include "TessaroAudio/ASR/Shared/LogitsArgmax.h"

#include "platform/ml/Float16.h"

#include <algorithm>

namespace tessaro::LogitsArgmax {

std::vector<int64_t> argmaxPerFrame(const platform::ml::MultiArray& logits, int64_t frames) {
  namespace ml = platform::ml;
  std::vector<int64_t> tokens;
  if (logits.rank() < 3) return tokens;
  frames = std::min(frames, logits.shape()[1]);
  const int64_t vocabularySize = logits.shape()[2];
  if (frames <= 0 || vocabularySize <= 0) return tokens;
  const int64_t frameStride = logits.strides()[1];
  // Every element the frames read, from the first element on.
  const auto needed = static_cast<std::size_t>((frames - 1) * frameStride + vocabularySize);

  // Anything but float32 is read as float16; an array too small for that is
  // answered with no tokens rather than read past its end.
  const bool isFloat32 = logits.dataType() == ml::DataType::float32;
  if (needed * (isFloat32 ? sizeof(float) : sizeof(uint16_t)) > logits.bytesAvailable()) return tokens;

  std::vector<float> converted;
  const float* values = nullptr;
  if (isFloat32) {
    values = static_cast<const float*>(logits.dataPointer());
  } else {
    converted.resize(needed);
    ml::convertHalfToFloat(static_cast<const uint16_t*>(logits.dataPointer()), converted.data(), needed);
    values = converted.data();
  }

  tokens.reserve(static_cast<std::size_t>(frames));
  for (int64_t frame = 0; frame < frames; ++frame) {
    const float* row = values + frame * frameStride;
    // max_element returns the first of equal maxima.
    tokens.push_back(std::max_element(row, row + vocabularySize) - row);
  }
  return tokens;
}

}  // namespace tessaro::LogitsArgmax
