#pragma once
// The recurrent state LS-EEND carries from chunk to chunk: encoder and
// decoder retention caches, their scales and the convolution caches, six
// aligned float32 arrays. Move-only: a state is owned by one input or one
// snapshot at a time, and duplicating it is the explicit copy().

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "platform/ml/MultiArray.h"

namespace tessaro {

class LSEENDState {
public:
  // Zero-filled arrays of the metadata's shapes. Throws
  // LSEENDError::initializationFailed for metadata that validate() refuses and
  // the memory utilities' allocation error.
  explicit LSEENDState(const LSEENDMetadata& metadata);
  LSEENDState(LSEENDState&&) noexcept = default;
  LSEENDState& operator=(LSEENDState&&) noexcept = default;
  LSEENDState(const LSEENDState&) = delete;
  LSEENDState& operator=(const LSEENDState&) = delete;

  platform::ml::MultiArray encRetKv;      // [encNLayers, 1, nHeads, headDim, headDim]
  platform::ml::MultiArray encRetScale;   // [encNLayers, 1]
  platform::ml::MultiArray encConvCache;  // [encNLayers, 1, convKernelSize, nUnits]
  platform::ml::MultiArray cnnWindow;     // [1, nUnits, 2 × convDelay]
  platform::ml::MultiArray decRetKv;      // [decNLayers, maxNspks, nHeads, headDim, headDim]
  platform::ml::MultiArray decRetScale;   // [decNLayers, 1]

  void reset() const;
  // A deep copy in newly allocated arrays of the same shapes.
  LSEENDState copy() const;
  // Copies the six arrays into `other`'s, whose shapes must be the same.
  void copy(const LSEENDState& other) const;

private:
  static LSEENDState allocate(const LSEENDMetadata& metadata);
  LSEENDState(platform::ml::MultiArray encRetKv, platform::ml::MultiArray encRetScale,
              platform::ml::MultiArray encConvCache, platform::ml::MultiArray cnnWindow,
              platform::ml::MultiArray decRetKv, platform::ml::MultiArray decRetScale);
};

}  // namespace tessaro
