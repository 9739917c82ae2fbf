#pragma once
// Per-frame values of one analysis window (class scores, speaker weights):
// rows of equal width in one flat row-major block, read as [frame][value].
// One block per window keeps a window's thousands of short rows in a single
// allocation instead of one list per frame.

#include <cstdint>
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
    return {values_.data() + row * width_, static_cast<std::size_t>(width_)};
  }
  std::span<float> operator[](int64_t row) { return {values_.data() + row * width_, static_cast<std::size_t>(width_)}; }

  // Every value, row after row.
  const std::vector<float>& values() const { return values_; }
  std::vector<std::vector<float>> nested() const;

  bool operator==(const FrameRows&) const = default;

private:
  int64_t rows_ = 0;
  int64_t width_ = 0;
  std::vector<float> values_;
};

}  // namespace tessaro
