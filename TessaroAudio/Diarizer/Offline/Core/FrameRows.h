#pragma once
// Per-frame values of one analysis window (class scores, speaker weights):
// rows of equal width in one flat row-major block, read as [frame][value].
// One block per window keeps a window's thousands of short rows in a single
// allocation instead of one list per frame.
//
// A value: copies share the block until one of them writes (the writer then
// takes its own), so handing a window to the next stage and keeping it in
// the output costs no copy. Distinct copies may be used from different
// threads; one copy is not for concurrent writing.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaro {

class FrameRows {
public:
  FrameRows() = default;
  // `rows` rows of `width` zeros (negative counts count as 0).
  FrameRows(int64_t rows, int64_t width);
  // Rows over `values` in row-major order. Throws std::invalid_argument when
  // values.size() is not rows × width.
  FrameRows(int64_t rows, int64_t width, std::vector<float> values);

  // The width is the first row's: a shorter later row reads 0 for the values
  // it lacks, a longer one is cut to the width.
  static FrameRows fromRows(const std::vector<std::vector<float>>& rows);

  // Number of rows (frames).
  int64_t size() const { return rows_; }
  bool empty() const { return rows_ == 0; }
  // Values per row.
  int64_t width() const { return width_; }

  // Row `row`, 0 ≤ row < size().
  std::span<const float> operator[](int64_t row) const {
    return {values_->data() + row * width_, static_cast<std::size_t>(width_)};
  }
  std::span<float> operator[](int64_t row) {
    detach();
    return {values_->data() + row * width_, static_cast<std::size_t>(width_)};
  }

  // Every value, row after row.
  const std::vector<float>& values() const { return *values_; }
  std::vector<std::vector<float>> nested() const;

  bool operator==(const FrameRows& other) const {
    return rows_ == other.rows_ && width_ == other.width_ && *values_ == *other.values_;
  }

private:
  // Takes a block of its own before a write when the block is shared.
  void detach();

  int64_t rows_ = 0;
  int64_t width_ = 0;
  std::shared_ptr<std::vector<float>> values_ = std::make_shared<std::vector<float>>();
};

}  // namespace tessaro
