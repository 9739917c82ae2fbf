/*
 * Per-row helpers for speculative blank decoding over the batched joint. fillWindowRow widens one
 * projected encoder frame into a float row of the joint's input window. chooseRow picks one row's
 * token from the joint's logits, and rowScore reads a single score. Each helper has fast paths for
 * contiguous float32 or float16 data and a slower per-element fallback.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualWindowRows.h"

#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "platform/ml/Float16.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace tessaro::NemotronMultilingualWindowRows {

namespace ml = platform::ml;

// Only strides 1 and 2 are used, so the batch index is taken as 0; strides are counted in
// elements. `row` must hold `width` floats.
void fillWindowRow(float* row, const ml::MultiArray& projected, std::int64_t frame) {
  const std::int64_t width = projected.shape()[2];
  const std::int64_t s1 = projected.strides()[1];
  const std::int64_t s2 = projected.strides()[2];
  if (projected.dataType() == ml::DataType::float16) {
    const std::uint16_t* source = projected.data<std::uint16_t>() + frame * s1;
    if (s2 == 1) {
      ml::convertHalfToFloat(source, row, static_cast<std::size_t>(width));
    } else {
      for (std::int64_t j = 0; j < width; ++j) row[j] = ml::halfToFloat(source[j * s2]);
    }
  } else if (projected.dataType() == ml::DataType::float32) {
    const float* source = projected.data<float>() + frame * s1;
    if (s2 == 1) {
      std::memcpy(row, source, static_cast<std::size_t>(width) * sizeof(float));
    } else {
      for (std::int64_t j = 0; j < width; ++j) row[j] = source[j * s2];
    }
  } else {
    // Any other element type goes through value() one element at a time.
    for (std::int64_t j = 0; j < width; ++j) row[j] = static_cast<float>(projected.value({0, frame, j}));
  }
}

// ArrayArgmax gives the first index of the largest score. The strict comparison keeps an earlier
// block on ties, so across successive calls the overall first maximum wins: equal maxima at 10 and
// 1500 leave 10.
void updateFirstMaximum(std::span<const float> scores, std::int64_t offset, float& best, std::int64_t& index) {
  if (scores.empty()) return;
  const std::int64_t first = ArrayArgmax::argmax(scores);
  const float score = scores[static_cast<std::size_t>(first)];
  if (score > best) {
    best = score;
    index = offset + first;
  }
}

float rowScore(const ml::MultiArray& logits, std::int64_t row, std::int64_t id) {
  // Uses strides 1 and 3 only; the batch index and the third axis are 0.
  const std::int64_t offset = row * logits.strides()[1] + id * logits.strides()[3];
  if (logits.dataType() == ml::DataType::float32) return logits.data<float>()[offset];
  if (logits.dataType() == ml::DataType::float16) return ml::halfToFloat(logits.data<std::uint16_t>()[offset]);
  return static_cast<float>(logits.value({0, row, 0, id}));
}

std::int64_t chooseRow(const ml::MultiArray& logits, std::int64_t row, std::int64_t blank) {
  const std::int64_t vocabulary = logits.shape()[3];
  const std::int64_t r1 = logits.strides()[1];
  const std::int64_t r3 = logits.strides()[3];
  // The fast path also returns the first maximum, but it does not start from blank. A row where
  // every score is the lowest float therefore gives 0 here, not blank.
  if (logits.dataType() == ml::DataType::float32 && r3 == 1) {
    if (vocabulary < 1) return blank;
    const float* scores = logits.data<float>() + row * r1;
    return ArrayArgmax::argmax({scores, static_cast<std::size_t>(vocabulary)});
  }
  std::int64_t best = blank;
  float bestScore = std::numeric_limits<float>::lowest();
  if (logits.dataType() == ml::DataType::float16) {
    const std::uint16_t* halves = logits.data<std::uint16_t>() + row * r1;
    // Halves are widened into a stack buffer of 1024 floats. A vocabulary of 13088 takes 12 full
    // blocks and a last block of 800.
    std::array<float, 1024> block;
    for (std::int64_t start = 0; start < vocabulary; start += static_cast<std::int64_t>(block.size())) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(vocabulary - start, block.size()));
      if (r3 == 1) {
        ml::convertHalfToFloat(halves + start, block.data(), size);
      } else {
        for (std::size_t i = 0; i < size; ++i) block[i] = ml::halfToFloat(halves[(start + static_cast<std::int64_t>(i)) * r3]);
      }
      updateFirstMaximum({block.data(), size}, start, bestScore, best);
    }
    return best;
  }
  // The remaining path scans with stride r3 and moves only to strictly greater scores, matching
  // the half path.
  const float* scores = logits.data<float>() + row * r1;
  for (std::int64_t v = 0; v < vocabulary; ++v) {
    if (scores[v * r3] > bestScore) {
      bestScore = scores[v * r3];
      best = v;
    }
  }
  return best;
}

}  // namespace tessaro::NemotronMultilingualWindowRows
