#pragma once
// A double in its default printed form for log lines: the shortest text that
// reads back as the same value, with ".0" on whole numbers (48000.0, 0.5,
// 0.3333333333333333).

#include <string>

namespace tessaro {

std::string doubleText(double value);
// The same form for a float: the shortest text that reads back as that float
// (1.1, not 1.100000023841858).
std::string floatText(float value);

}  // namespace tessaro
