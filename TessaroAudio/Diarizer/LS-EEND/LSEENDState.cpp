/*
 * Allocates the model's six recurrent state arrays from its metadata, zeroes them, and copies
 * them. Building from metadata validates first, then allocates, then resets. copy() makes new
 * arrays of the same shapes and types holding this state's values. copy(other) writes this state's
 * values into other's existing arrays, so other keeps its arrays and anything that refers to them.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDState.h"

#include "TessaroAudio/Shared/ANEMemoryUtils.h"

namespace tessaro {

namespace {

namespace ml = platform::ml;

ml::MultiArray aligned(const std::vector<int64_t>& shape) {
  return ANEMemoryUtils::createAlignedArray(shape, ml::DataType::float32, true);
}

ml::MultiArray alignedLike(const ml::MultiArray& source) {
  ml::MultiArray copy = ANEMemoryUtils::createAlignedArray(source.shape(), source.dataType(), false);
  ANEMemoryUtils::strideAwareCopy(source, copy);
  return copy;
}

}  // namespace

// Every array is zeroed after allocation, so a fresh state starts from silence whatever the arrays
// held when created.
LSEENDState::LSEENDState(const LSEENDMetadata& metadata) : LSEENDState(allocate(metadata)) { reset(); }

LSEENDState LSEENDState::allocate(const LSEENDMetadata& m) {
  m.validate();
  const int64_t head = m.headDim();
  // These shapes must match the model's state inputs. nUnits 256 with nHeads 4 gives head 64,
  // making encRetKv [encNLayers, 1, 4, 64, 64]; cnnWindow holds 2·convDelay columns per unit.
  return LSEENDState(aligned({m.encNLayers, 1, m.nHeads, head, head}), aligned({m.encNLayers, 1}),
                     aligned({m.encNLayers, 1, m.convKernelSize, m.nUnits}), aligned({1, m.nUnits, 2 * m.convDelay}),
                     aligned({m.decNLayers, m.maxNspks, m.nHeads, head, head}), aligned({m.decNLayers, 1}));
}

LSEENDState::LSEENDState(ml::MultiArray encRetKv_, ml::MultiArray encRetScale_, ml::MultiArray encConvCache_,
                         ml::MultiArray cnnWindow_, ml::MultiArray decRetKv_, ml::MultiArray decRetScale_)
    : encRetKv(std::move(encRetKv_)),
      encRetScale(std::move(encRetScale_)),
      encConvCache(std::move(encConvCache_)),
      cnnWindow(std::move(cnnWindow_)),
      decRetKv(std::move(decRetKv_)),
      decRetScale(std::move(decRetScale_)) {}

// Marked const yet fills the arrays: it changes their contents, not which arrays the state holds.
void LSEENDState::reset() const {
  for (const auto* array : {&encRetKv, &encRetScale, &encConvCache, &cnnWindow, &decRetKv, &decRetScale})
    array->fill(0.0);
}

LSEENDState LSEENDState::copy() const {
  return LSEENDState(alignedLike(encRetKv), alignedLike(encRetScale), alignedLike(encConvCache),
                     alignedLike(cnnWindow), alignedLike(decRetKv), alignedLike(decRetScale));
}

void LSEENDState::copy(const LSEENDState& other) const {
  ANEMemoryUtils::strideAwareCopy(encRetKv, other.encRetKv);
  ANEMemoryUtils::strideAwareCopy(encRetScale, other.encRetScale);
  ANEMemoryUtils::strideAwareCopy(encConvCache, other.encConvCache);
  ANEMemoryUtils::strideAwareCopy(cnnWindow, other.cnnWindow);
  ANEMemoryUtils::strideAwareCopy(decRetKv, other.decRetKv);
  ANEMemoryUtils::strideAwareCopy(decRetScale, other.decRetScale);
}

}  // namespace tessaro
