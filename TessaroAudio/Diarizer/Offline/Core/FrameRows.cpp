/*
 * Builds FrameRows blocks. The constructors clamp negative counts to 0 and wrap a zeroed or a
 * supplied block in a shared pointer. detach gives a writer its own copy only while the block is
 * shared. fromRows and nested convert between lists of rows and the flat block.
 */
#include "TessaroAudio/Diarizer/Offline/Core/FrameRows.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessaro {

FrameRows::FrameRows(int64_t rows, int64_t width)
    : rows_(std::max<int64_t>(rows, 0)),
      width_(std::max<int64_t>(width, 0)),
      values_(std::make_shared<std::vector<float>>(static_cast<std::size_t>(rows_ * width_), 0.0f)) {}

FrameRows::FrameRows(int64_t rows, int64_t width, std::vector<float> values)
    : rows_(std::max<int64_t>(rows, 0)),
      width_(std::max<int64_t>(width, 0)),
      values_(std::make_shared<std::vector<float>>(std::move(values))) {
  // Compared after clamping: rows −1 with width 3 and no values passes, since 0 × 3 = 0.
  if (static_cast<int64_t>(values_->size()) != rows_ * width_) {
    throw std::invalid_argument("frame rows of " + std::to_string(rows_) + " × " + std::to_string(width_) +
                                " need as many values, got " + std::to_string(values_->size()));
  }
}

void FrameRows::detach() {
  // A copy is made only while another FrameRows still refers to the block; a sole owner writes in
  // place.
  if (values_.use_count() > 1) values_ = std::make_shared<std::vector<float>>(*values_);
}

FrameRows FrameRows::fromRows(const std::vector<std::vector<float>>& rows) {
  // No rows gives the default 0 × 0 value, with width 0.
  if (rows.empty()) return {};
  FrameRows result(static_cast<int64_t>(rows.size()), static_cast<int64_t>(rows.front().size()));
  for (std::size_t f = 0; f < rows.size(); ++f) {
    const std::size_t take = std::min(rows[f].size(), static_cast<std::size_t>(result.width_));
    // The writable operator[] calls detach, but the new block is unshared, so nothing is copied.
    // Cells beyond a short row keep their zeros.
    std::copy_n(rows[f].begin(), take, result[static_cast<int64_t>(f)].begin());
  }
  return result;
}

std::vector<std::vector<float>> FrameRows::nested() const {
  std::vector<std::vector<float>> rows;
  rows.reserve(static_cast<std::size_t>(rows_));
  // In this const method the const operator[] is used, so reading never detaches.
  for (int64_t f = 0; f < rows_; ++f) rows.emplace_back((*this)[f].begin(), (*this)[f].end());
  return rows;
}

}  // namespace tessaro
