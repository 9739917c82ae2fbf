/*
 * Copies mel frames and encoder or decoder outputs into dense float32 arrays. Every read goes
 * through ArrayElementReader at offsets built from the source's own strides, so any layout or
 * element type is accepted. Destinations are written as packed rows. prependMelCache and
 * extractMelCache carry mel context between chunks, and EncoderSteps hands out per-frame joint
 * inputs.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"

#include "TessaroAudio/Shared/ArrayElementReader.h"

#include <algorithm>

namespace tessaro::NemotronChunkArrays {

namespace ml = platform::ml;

namespace {

// Copies `frames` frames of every bin of `source` (from `sourceFrame` on) to
// the dense float32 `destination` (from `destinationFrame` on).
void copyFrames(const ml::MultiArray& source, std::int64_t sourceFrame, const ml::MultiArray& destination,
                std::int64_t destinationFrame, std::int64_t frames) {
  // Bins are clamped to the smaller array, so a cache with fewer bins than the destination leaves
  // the extra bins unwritten.
  const std::int64_t bins = std::min(source.shape()[1], destination.shape()[1]);
  const std::int64_t destinationFrames = destination.shape()[2];
  const auto& strides = source.strides();
  const ArrayElementReader reader(source);
  float* out = destination.data<float>();
  // The destination is indexed as packed [1, bins, frames], bin-major. The source is indexed by
  // strides with the batch index fixed at 0.
  for (std::int64_t m = 0; m < bins; ++m)
    for (std::int64_t t = 0; t < frames; ++t)
      out[m * destinationFrames + destinationFrame + t] = reader.at(m * strides[1] + (sourceFrame + t) * strides[2]);
}

}  // namespace

ml::MultiArray prependMelCache(const ml::MultiArray& chunkMel, const std::optional<ml::MultiArray>& melCache,
                               std::int64_t totalMelFrames, std::int64_t preEncodeCache) {
  ml::MultiArray encoderMel({1, chunkMel.shape()[1], totalMelFrames}, ml::DataType::float32);
  if (melCache) copyFrames(*melCache, 0, encoderMel, 0, std::min(melCache->shape()[2], totalMelFrames));
  // The chunk is clamped to the room left after the cache region. With 20 total frames, a cache
  // region of 4 and a 17-frame chunk, 16 frames land in frames 4 to 19.
  const std::int64_t chunkFrames = std::min(totalMelFrames - preEncodeCache, chunkMel.shape()[2]);
  copyFrames(chunkMel, 0, encoderMel, preEncodeCache, chunkFrames);
  return encoderMel;
}

ml::MultiArray extractMelCache(const ml::MultiArray& chunkMel, std::int64_t preEncodeCache) {
  const std::int64_t frames = chunkMel.shape()[2];
  // A short chunk keeps all its frames. With 10 frames and preEncodeCache 4, frames 6 to 9 are
  // copied; with 3 frames, all 3 are.
  const std::int64_t kept = std::min(frames, preEncodeCache);
  ml::MultiArray cache({1, chunkMel.shape()[1], kept}, ml::DataType::float32);
  copyFrames(chunkMel, frames - kept, cache, 0, kept);
  return cache;
}

namespace {

// Frames [begin, end) of `encoded` converted to a dense float32 [end − begin, D].
ml::MultiArray convertedFrames(const ml::MultiArray& encoded, std::int64_t begin, std::int64_t end) {
  const std::int64_t width = encoded.shape()[1];
  const std::int64_t frames = end - begin;
  ml::MultiArray rows({frames, width}, ml::DataType::float32);
  const auto& strides = encoded.strides();
  const ArrayElementReader reader(encoded);
  float* out = rows.data<float>();
  for (std::int64_t t = 0; t < frames; ++t)
    for (std::int64_t i = 0; i < width; ++i) out[t * width + i] = reader.at((begin + t) * strides[2] + i * strides[1]);
  return rows;
}

}  // namespace

EncoderSteps::EncoderSteps(const ml::MultiArray& encoded, std::int64_t begin, std::int64_t end)
    : source_(encoded.dataType() == ml::DataType::float32 ? encoded : convertedFrames(encoded, begin, end)),
      begin_(begin),
      converted_(encoded.dataType() != ml::DataType::float32) {}

ml::MultiArray EncoderSteps::step(std::int64_t t) const {
  if (converted_) {
    const std::int64_t width = source_.shape()[1];
    // In the converted rows each frame's width floats are contiguous, so the same storage viewed
    // as [1, width, 1] is the step. t is shifted by begin_ because only frames from begin were
    // converted.
    return ml::MultiArray::view(source_, (t - begin_) * width, {1, width, 1});
  }
  const auto& strides = source_.strides();
  // The float32 case views the original storage at frame t with the source's own strides, so no
  // elements are copied.
  return ml::MultiArray::view(source_, t * strides[2], {1, source_.shape()[1], 1}, {strides[0], strides[1], strides[2]});
}

ml::MultiArray sliceDecoderOutput(const ml::MultiArray& decoderOut) {
  const std::int64_t width = decoderOut.shape()[1];
  ml::MultiArray step({1, width, 1}, ml::DataType::float32);
  const auto& strides = decoderOut.strides();
  const ArrayElementReader reader(decoderOut);
  float* out = step.data<float>();
  // Only position 0 of the U axis is read, at offset i times the stride of axis 1.
  for (std::int64_t i = 0; i < width; ++i) out[i] = reader.at(i * strides[1]);
  return step;
}

}  // namespace tessaro::NemotronChunkArrays
