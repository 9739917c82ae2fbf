#include "TessaroAudio/ASR/Paraformer/ParaformerCif.h"

#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"

#include <stdexcept>
#include <string>

namespace tessaro::ParaformerCif {

namespace {

// v[j] += weight × row[j]: product rounded, then sum rounded.
void accumulate(std::vector<float>& v, float weight, const std::vector<float>& row) {
  const std::size_t width = v.size();
  float* out = v.data();
  const float* in = row.data();
  for (std::size_t j = 0; j < width; ++j) {
    const float product = weight * in[j];
    out[j] = out[j] + product;
  }
}

}  // namespace

Firing integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows, const std::vector<float>& alphas) {
  const std::size_t frames = encRows.size();
  if (alphas.size() < frames)
    throw std::invalid_argument("integrate-and-fire needs one weight per row: " + std::to_string(alphas.size()) +
                                " weights for " + std::to_string(frames) + " rows");
  const std::size_t width = frames == 0 ? static_cast<std::size_t>(ParaformerConfig::encoderDim) : encRows.front().size();
  for (std::size_t i = 0; i < frames; ++i)
    if (encRows[i].size() < width)
      throw std::invalid_argument("integrate-and-fire row " + std::to_string(i) + " holds " +
                                  std::to_string(encRows[i].size()) + " values, fewer than the first row's " +
                                  std::to_string(width));

  const float threshold = ParaformerConfig::cifThreshold;
  Firing firing;
  float sum = 0.0f;
  std::vector<float> integrated(width, 0.0f);
  for (std::size_t i = 0; i < frames; ++i) {
    const float alpha = alphas[i];
    const std::vector<float>& row = encRows[i];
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
    // The next token starts with the rest of this frame's weight, over the whole row.
    const float carried = alpha - current;
    integrated.resize(row.size());
    for (std::size_t j = 0; j < row.size(); ++j) integrated[j] = carried * row[j];
    sum = remainder;
  }
  sum = sum + ParaformerConfig::cifTailThreshold;
  if (!(sum < threshold)) {
    firing.embeds.push_back(std::move(integrated));
    firing.fireFrames.push_back(static_cast<int64_t>(frames));
  }
  return firing;
}

}  // namespace tessaro::ParaformerCif
