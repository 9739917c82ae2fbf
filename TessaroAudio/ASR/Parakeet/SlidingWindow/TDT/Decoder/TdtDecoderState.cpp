/*
 * Allocates and maintains the prediction network's two layer arrays, each [decoderLayers, 1, 640]
 * float32, zero-filled after allocation. reset zeroes them in place and clears the carried token,
 * projection and advance, while update rebinds the fields to model outputs.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"

#include "TessaroAudio/Shared/ANEMemoryUtils.h"

namespace tessaro {

namespace {

platform::ml::MultiArray allocateLayerArray(int64_t decoderLayers) {
  return ANEMemoryUtils::createAlignedArray({decoderLayers, 1, TdtDecoderState::hiddenSize},
                                            platform::ml::DataType::float32, true);
}

}  // namespace

TdtDecoderState::TdtDecoderState(int64_t decoderLayers)
    : hiddenState(allocateLayerArray(decoderLayers)), cellState(allocateLayerArray(decoderLayers)) {
  hiddenState.fill(0);
  cellState.fill(0);
}

TdtDecoderState TdtDecoderState::make(int64_t decoderLayers) { return TdtDecoderState(decoderLayers); }

void TdtDecoderState::reset() {
  hiddenState.fill(0);
  cellState.fill(0);
  lastToken.reset();
  predictorOutput.reset();
  timeJump.reset();
}

void TdtDecoderState::update(const platform::ml::FeatureProvider& outputs) {
  if (auto hidden = outputs.multiArray("h_out")) hiddenState = *hidden;
  if (auto cell = outputs.multiArray("c_out")) cellState = *cell;
}

}  // namespace tessaro
