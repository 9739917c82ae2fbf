/*
 * Splits encoder frames into token embeddings. Each frame's weight is added to a running sum, and
 * the weighted row is added to a running embedding. When the sum reaches the threshold, the
 * crossing frame's weight is split: one part completes the embedding, which is emitted with that
 * frame's index, and the rest starts the next one. Input sizes are checked before any row is read.
 * After the last frame, the tail threshold decides whether the partial embedding also fires.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerCif.h"

#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessaro::ParaformerCif {

namespace {

// v[j] += weight × row[j]: product rounded, then sum rounded.
void accumulate(std::vector<float>& v, float weight, std::span<const float> row) {
  const std::size_t width = v.size();
  float* out = v.data();
  const float* in = row.data();
  for (std::size_t j = 0; j < width; ++j) {
    // Kept as a separate product so it is rounded before the addition, as the header's
    // bit-exactness requires.
    const float product = weight * in[j];
    out[j] = out[j] + product;
  }
}

}  // namespace

Firing integrateAndFireWithFireFrames(const Rows& encRows, const std::vector<float>& alphas) {
  // A negative row count is treated as zero rows.
  const auto frames = static_cast<std::size_t>(std::max<int64_t>(encRows.count, 0));
  if (alphas.size() < frames)
    throw std::invalid_argument("integrate-and-fire needs one weight per row: " + std::to_string(alphas.size()) +
                                " weights for " + std::to_string(frames) + " rows");
  const auto width = static_cast<std::size_t>(frames == 0 ? ParaformerConfig::encoderDim : std::max<int64_t>(encRows.width, 0));
  if (frames > 0 && encRows.values.size() < frames * width)
    throw std::invalid_argument("integrate-and-fire rows hold " + std::to_string(encRows.values.size()) +
                                " values, fewer than " + std::to_string(frames) + " rows of " + std::to_string(width));

  const float threshold = ParaformerConfig::cifThreshold;
  Firing firing;
  float sum = 0.0f;
  std::vector<float> integrated(width, 0.0f);
  for (std::size_t i = 0; i < frames; ++i) {
    const float alpha = alphas[i];
    const std::span<const float> row = encRows.row(static_cast<int64_t>(i));
    // Example with threshold 1 and alphas [0.6, 0.7]. Frame 0 accumulates 0.6 × row0. At frame 1
    // the sum is 1.3, the remainder 0.3 and current 0.4. The token 0.6 × row0 + 0.4 × row1 fires
    // at frame 1, and 0.3 × row1 carries on.
    sum = sum + alpha;
    if (sum < threshold) {
      accumulate(integrated, alpha, row);
      continue;
    }
    // Fires at exactly the threshold too, and on a sum that is not a number.
    const float remainder = sum - threshold;
    const float current = alpha - remainder;
    accumulate(integrated, current, row);
    firing.embeds.push_back(std::move(integrated));
    firing.fireFrames.push_back(static_cast<int64_t>(i));
    // The next token starts with the rest of this frame's weight.
    const float carried = alpha - current;
    // integrated was moved out above, so it is resized to width zeros before reuse.
    integrated.resize(width);
    for (std::size_t j = 0; j < width; ++j) integrated[j] = carried * row[j];
    sum = remainder;
  }
  // The tail token is recorded with frame index T, one past the last real frame.
  sum = sum + ParaformerConfig::cifTailThreshold;
  if (!(sum < threshold)) {
    firing.embeds.push_back(std::move(integrated));
    firing.fireFrames.push_back(static_cast<int64_t>(frames));
  }
  return firing;
}

}  // namespace tessaro::ParaformerCif
