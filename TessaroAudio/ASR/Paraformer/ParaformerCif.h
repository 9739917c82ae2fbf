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
#include <span>
#include <vector>

namespace tessaro::ParaformerCif {

// Encoder rows of one width, stored row after row in one block (the encoder
// output of a call is read once into it, without an allocation per row).
struct Rows {
  int64_t count = 0;
  int64_t width = 0;
  std::vector<float> values;  // count × width

  std::span<const float> row(int64_t index) const {
    return {values.data() + index * width, static_cast<std::size_t>(width)};
  }
};

struct Firing {
  std::vector<std::vector<float>> embeds;  // in firing order
  std::vector<int64_t> fireFrames;         // the frame each token fired at; the tail token has T
};

// `encRows`: T rows of D values (D is 512 when there are no rows). `alphas`:
// at least T weights; extra ones are ignored. Every embedding has D values.
// Throws std::invalid_argument for fewer weights than rows or fewer values
// than T × D, instead of reading past them.
Firing integrateAndFireWithFireFrames(const Rows& encRows, const std::vector<float>& alphas);

}  // namespace tessaro::ParaformerCif
