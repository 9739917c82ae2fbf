#pragma once
// Small text helpers of the rescorer's passes and their log lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// The number with two decimals, as printf's "%.2f" writes it.
std::string fixed2(double value);
// The number with four decimals ("%.4f").
std::string fixed4(double value);
std::string joinedWithSpaces(const std::vector<std::string>& words);
// User-perceived characters.
std::size_t characterCount(std::string_view text);

}  // namespace tessaro
