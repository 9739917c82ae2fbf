/*
 * Builds the dense float32 arrays the multilingual chunk pipeline feeds its models: the encoder's
 * mel input with cached frames in front, the cache taken from each chunk, and single encoder time
 * steps. copyMelFrames and copyStep read any source through ArrayElementReader at offsets computed
 * from the source's own strides, so no prior conversion of layout is needed. The mel helpers trust
 * the sizes their callers pass, and only the step copies check shapes and throw. The cache is
 * carried across chunks: extractMelCachePure on one chunk, then prependMelCachePure on the next.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"

#include <algorithm>
#include <string>

namespace tessaro::NemotronMultilingualChunkBuffers {

namespace ml = platform::ml;

namespace {

// Copies `frames` frames of the first `bins` bins of `source` (from
// `sourceFrame` on) into the dense float32 `destination` (from
// `destinationFrame` on).
void copyMelFrames(const ml::MultiArray& source, std::int64_t sourceFrame, const ml::MultiArray& destination,
                   std::int64_t destinationFrame, std::int64_t bins, std::int64_t frames) {
  // The destination is dense, so its row pitch is its frame count; strides[0] is never used
  // because the batch index is 0.
  const std::int64_t destinationFrames = destination.shape()[2];
  const auto& strides = source.strides();
  const ArrayElementReader reader(source);
  float* out = destination.data<float>();
  // Bin b, frame t goes to b·destinationFrames + destinationFrame + t; with 20 destination frames,
  // destinationFrame 4, b 2 and t 1 that gives 45.
  for (std::int64_t b = 0; b < bins; ++b)
    for (std::int64_t t = 0; t < frames; ++t)
      out[b * destinationFrames + destinationFrame + t] = reader.at(b * strides[1] + (sourceFrame + t) * strides[2]);
}

// The extent of the step axis of a [1, A, B] source, after checking that
// `timeIndex` lies on `timeAxis` and that the other axis holds as many values
// as `buffer`.
std::int64_t checkedStepWidth(const ml::MultiArray& buffer, const ml::MultiArray& source, std::int64_t timeIndex,
                              std::size_t timeAxis, const char* what) {
  // The width axis is whichever of axes 1 and 2 is not the time axis: 1 for encoder output [1, D,
  // T], 2 for projected output [1, T, P].
  const std::size_t widthAxis = timeAxis == 2 ? 1 : 2;
  const bool shaped = source.rank() == 3 && source.shape()[0] == 1;
  const bool inside = shaped && timeIndex >= 0 && timeIndex < source.shape()[timeAxis];
  // The width comparison runs only when `inside` holds, so a source of lower rank never has axis 1
  // or 2 read.
  if (!inside || source.shape()[widthAxis] != buffer.count() || buffer.dataType() != ml::DataType::float32)
    throw ASRError::processingFailed(std::string(what) + " " + source.shapeDescription() + " at frame " +
                                     std::to_string(timeIndex) + " does not fit the step buffer " +
                                     buffer.shapeDescription());
  return source.shape()[widthAxis];
}

void copyStep(const ml::MultiArray& buffer, const ml::MultiArray& source, std::int64_t timeIndex,
              std::size_t timeAxis, const char* what) {
  const std::int64_t width = checkedStepWidth(buffer, source, timeIndex, timeAxis, what);
  const std::size_t widthAxis = timeAxis == 2 ? 1 : 2;
  const auto& strides = source.strides();
  // Offset of the chosen frame; the batch stride is skipped because the batch index is 0.
  const std::int64_t base = timeIndex * strides[timeAxis];
  const ArrayElementReader reader(source);
  // Contiguous buffers are written through the raw float pointer, and others through setValue with
  // a linear index; checkedStepWidth has already required float32.
  if (buffer.isContiguous()) {
    float* out = buffer.data<float>();
    for (std::int64_t i = 0; i < width; ++i) out[i] = reader.at(base + i * strides[widthAxis]);
  } else {
    for (std::int64_t i = 0; i < width; ++i) buffer.setValue(i, reader.at(base + i * strides[widthAxis]));
  }
}

}  // namespace

ml::MultiArray prependMelCachePure(const std::optional<ml::MultiArray>& melCache, const ml::MultiArray& chunkMel,
                                   std::int64_t totalMelFrames, std::int64_t melFeatures,
                                   std::int64_t preEncodeCache) {
  ml::MultiArray input({1, melFeatures, totalMelFrames}, ml::DataType::float32);
  if (melCache) {
    // Cache frames are clipped to the total so the copy cannot run past the destination.
    const std::int64_t frames = std::min(melCache->shape()[2], totalMelFrames);
    copyMelFrames(*melCache, 0, input, 0, std::min(melFeatures, melCache->shape()[1]), frames);
  }
  // Chunk frames are clipped to the room after the cache slot. Example: 121 total frames,
  // preEncodeCache 9 and a chunk of 113 frames copy min(112, 113) = 112, dropping the chunk's last
  // frame.
  const std::int64_t chunkFrames = std::min(totalMelFrames - preEncodeCache, chunkMel.shape()[2]);
  // Bins above melFeatures in the source are not copied; a source with fewer bins leaves the
  // higher destination bins unwritten.
  copyMelFrames(chunkMel, 0, input, preEncodeCache, std::min(melFeatures, chunkMel.shape()[1]), chunkFrames);
  return input;
}

ml::MultiArray extractMelCachePure(const ml::MultiArray& chunkMel, std::int64_t melFeatures,
                                   std::int64_t preEncodeCache) {
  const std::int64_t frames = chunkMel.shape()[2];
  // A chunk shorter than preEncodeCache yields a shorter cache: 5 frames with a cache of 9 keep
  // all 5, starting from frame 0.
  const std::int64_t kept = std::min(frames, preEncodeCache);
  ml::MultiArray cache({1, melFeatures, kept}, ml::DataType::float32);
  copyMelFrames(chunkMel, frames - kept, cache, 0, std::min(melFeatures, chunkMel.shape()[1]), kept);
  return cache;
}

void fillEncoderStep(const ml::MultiArray& buffer, const ml::MultiArray& encoded, std::int64_t timeIndex) {
  copyStep(buffer, encoded, timeIndex, 2, "Encoder output");
}

ml::MultiArray extractEncoderStep(const ml::MultiArray& encoded, std::int64_t timeIndex) {
  // A source that is not rank 3 gets a zero-length buffer, and fillEncoderStep then throws its
  // shape error.
  ml::MultiArray step({1, encoded.rank() == 3 ? encoded.shape()[1] : 0, 1}, ml::DataType::float32);
  fillEncoderStep(step, encoded, timeIndex);
  return step;
}

void fillEncoderProjStep(const ml::MultiArray& buffer, const ml::MultiArray& projected, std::int64_t timeIndex) {
  copyStep(buffer, projected, timeIndex, 1, "Projected encoder output");
}

ml::MultiArray extractEncoderProjStep(const ml::MultiArray& projected, std::int64_t timeIndex) {
  // As in extractEncoderStep, a source that is not rank 3 ends in fillEncoderProjStep's shape
  // error.
  ml::MultiArray step({1, 1, projected.rank() == 3 ? projected.shape()[2] : 0}, ml::DataType::float32);
  fillEncoderProjStep(step, projected, timeIndex);
  return step;
}

}  // namespace tessaro::NemotronMultilingualChunkBuffers
