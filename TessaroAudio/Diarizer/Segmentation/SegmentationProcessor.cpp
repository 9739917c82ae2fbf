/*
 * Runs the segmentation model on one audio chunk and turns its output into hard speaker activity.
 * getSegments copies the chunk into an aligned [1, 1, chunkSize] input, zero-padding or truncating
 * it to fit. It runs the model and reads the "segments" output through its strides into one batch
 * of frame rows. powersetConversion then picks each frame's highest-scoring class and maps it
 * through the shared powerset table to 0/1 flags for three local speakers. The table is a
 * function-local static built on first use; nothing else is shared between calls.
 */
#include "TessaroAudio/Diarizer/Segmentation/SegmentationProcessor.h"

#include "TessaroAudio/Diarizer/Core/DiarizerError.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

const std::vector<std::vector<int64_t>>& SegmentationProcessor::powerset() {
  // The index is the class number, so class 5 marks speakers 0 and 2 and class 0 marks nobody.
  // Seven entries cover every subset of three speakers except all three together.
  static const std::vector<std::vector<int64_t>> table{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}};
  return table;
}

SegmentationProcessor::SegmentationProcessor()
    : logger_("Segmentation"), memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {}

SegmentationProcessor::Result SegmentationProcessor::getSegments(std::span<const float> audioChunk,
                                                                 const ml::Model& segmentationModel,
                                                                 int64_t chunkSize) const {
  const ml::MultiArray input = memoryOptimizer_->createAlignedArray({1, 1, chunkSize}, ml::DataType::float32);
  float* samples = input.data<float>();
  // A shorter chunk is padded and a longer one is cut: with chunkSize 160000 and 100000 samples,
  // 100000 are copied and the last 60000 set to zero.
  const auto copied = std::min<int64_t>(chunkSize, static_cast<int64_t>(audioChunk.size()));
  std::copy_n(audioChunk.begin(), copied, samples);
  std::fill(samples + copied, samples + chunkSize, 0.0f);

  const ZeroCopyDiarizerFeatureProvider features({{"audio", ml::FeatureValue(input)}});
  prefetchToNeuralEngine(input);
  Result result;
  // The provider is kept in the result so callers can reach the model's other outputs after the
  // scores are extracted.
  result.featureProvider = segmentationModel.prediction(features);
  const auto segments = result.featureProvider.multiArray("segments");
  if (!segments) throw DiarizerError::processingFailed("Missing segments output from segmentation model");

  const auto& shape = segments->shape();
  if (shape.size() < 3) {
    throw DiarizerError::processingFailed("Segmentation output of shape " + segments->shapeDescription() +
                                          " has fewer than three dimensions");
  }
  // Only batch index 0 is read, since the offsets below carry no batch-stride term.
  const int64_t frames = shape[1];
  const int64_t classes = shape[2];
  const int64_t frameStride = segments->strides()[1];
  const int64_t classStride = segments->strides()[2];
  const ArrayElementReader read(*segments);
  FrameRows scores(frames, classes);
  for (int64_t f = 0; f < frames; ++f) {
    auto row = scores[f];
    // Addressing by strides rather than by row-major position reads padded or non-contiguous
    // output layouts correctly.
    for (int64_t c = 0; c < classes; ++c) row[c] = read.at(f * frameStride + c * classStride);
  }
  result.segments = powersetConversion({std::move(scores)}, segments->shapeDescription());
  return result;
}

std::vector<FrameRows> SegmentationProcessor::powersetConversion(const std::vector<FrameRows>& scores,
                                                                 const std::string& shapeText) {
  const auto& table = powerset();
  std::vector<FrameRows> result;
  result.reserve(scores.size());
  for (const FrameRows& batch : scores) {
    FrameRows activity(batch.size(), numSpeakers);
    for (int64_t f = 0; f < batch.size(); ++f) {
      const auto row = batch[f];
      if (row.empty()) continue;
      // The strict comparison keeps the first maximum, so a row {0.2, 0.5, 0.5} picks class 1.
      std::size_t winner = 0;
      for (std::size_t c = 1; c < row.size(); ++c) {
        if (row[c] > row[winner]) winner = c;
      }
      // A model with fewer than seven classes passes this check; one with more fails only when a
      // class beyond 6 actually wins a frame.
      if (winner >= table.size()) {
        throw DiarizerError::processingFailed("Segmentation output of shape " + shapeText + " picks class " +
                                              std::to_string(winner) + " in frame " + std::to_string(f) +
                                              ", outside the " + std::to_string(table.size()) + " powerset classes");
      }
      // Activity starts at zero, so a silent frame (class 0) leaves all three speakers off.
      for (int64_t speaker : table[winner]) activity[f][speaker] = 1.0f;
    }
    result.push_back(std::move(activity));
  }
  return result;
}

}  // namespace tessaro
