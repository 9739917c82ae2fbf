#pragma once
// Doubles as log lines show them: the default printed form, the shortest text
// that reads back as the same value, with ".0" on whole numbers (48000.0, 0.5,
// 0.3333333333333333); a fixed number of decimals; and lengths of time in
// seconds with two decimals.

#include <chrono>
#include <string>

namespace tessaro {

std::string doubleText(double value);
// The same form for a float: the shortest text that reads back as that float
// (1.1, not 1.100000023841858).
std::string floatText(float value);

// `value` with `decimals` digits after the point, as printf's "%.Nf" writes it
// (fixedText(0.125, 2) is "0.12"), however many digits a huge value has.
std::string fixedText(double value, int decimals);

// A length of time as printf's "%.2fs" writes it: "1.50s", "0.00s", "12.35s".
// Used for how long a load or a run took and for spans of audio.
std::string secondsText(double seconds);
std::string secondsText(std::chrono::duration<double> elapsed);

}  // namespace tessaro
