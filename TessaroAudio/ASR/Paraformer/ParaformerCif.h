#pragma once
// Continuous integrate-and-fire: the encoder frames' firing weights are
// summed frame by frame, and each time the sum reaches 1 a token fires whose
// embedding is the weighted sum of the rows that contributed to it; the frame
// that crosses the threshold is split between the finished token and the
// next. A virtual frame of weight 0.45 after the last decides whether the
// partly integrated last token fires.
//
// Results are bit-exact: every update is a rounded product followed by a
// rounded sum (its file is compiled without contraction into fused
// multiply-adds).

#include <cstdint>
#include <vector>

namespace tessaro::ParaformerCif {

struct Firing {
  std::vector<std::vector<float>> embeds;  // in firing order
  std::vector<int64_t> fireFrames;         // the frame each token fired at; the tail token has T
};

// `encRows`: T rows, each at least as long as the first (512 values when
// empty). `alphas`: at least T weights; extra ones are ignored. Throws
// std::invalid_argument for fewer weights than rows or a row shorter than
// the first, instead of reading past them.
Firing integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows, const std::vector<float>& alphas);

}  // namespace tessaro::ParaformerCif
