/*
 * Copies the first count values of a model output into a float vector. A dense float32 array is
 * copied as one block. Any other array is read element by element through storageOffset, which
 * maps each logical index to its storage position.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsTensorFloats.h"

#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include <cstring>

namespace tessaro {

std::vector<float> readLogicalFloats(const platform::ml::MultiArray& array, std::size_t count, const std::string& what) {
  if (array.count() < int64_t(count)) {
    throw PocketTTSError::processingFailed(what + " has " + std::to_string(array.count()) +
                                           " values, expected at least " + std::to_string(count));
  }
  std::vector<float> values(count);
  // Returns before the data pointer or the reader is touched.
  if (count == 0) return values;
  if (array.dataType() == platform::ml::DataType::float32 && array.isContiguous()) {
    std::memcpy(values.data(), array.dataPointer(), count * sizeof(float));
    return values;
  }
  const ArrayElementReader reader(array);
  for (std::size_t i = 0; i < count; ++i) values[i] = reader.at(array.storageOffset(int64_t(i)));
  return values;
}

}  // namespace tessaro
