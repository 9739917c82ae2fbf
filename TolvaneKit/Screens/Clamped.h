#pragma once
// A value limited to a closed range: the larger of the value and the lower
// bound, then the smaller of that and the upper bound (so a range given the
// wrong way round answers its upper bound).

#include <algorithm>

namespace tolvane::kit {

template <class T>
T clamped(const T& value, const T& lower, const T& upper) {
  return std::min(std::max(value, lower), upper);
}

}  // namespace tolvane::kit
