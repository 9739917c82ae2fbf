/*
 * Formats floating-point values for logs. One template gives the shortest round-trip form for both
 * double and float. fixedText, which secondsText builds on, measures the output with a first
 * snprintf call before writing it.
 */
#include "TessaroAudio/Shared/DoubleText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaro {

namespace {

// std::to_chars without a precision gives the shortest text that reads back
// as the same value of the argument's own type.
template <typename Floating>
std::string shortestText(Floating value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Whole values come out without a point (48000), so ".0" is added; text with an exponent such as
  // "1e+300" is left as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string doubleText(double value) { return shortestText(value); }

std::string floatText(float value) { return shortestText(value); }

std::string fixedText(double value, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  // size() + 1 leaves room for the terminator snprintf writes; a std::string's buffer always has
  // that extra byte.
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  return text;
}

std::string secondsText(double seconds) { return fixedText(seconds, 2) + "s"; }

std::string secondsText(std::chrono::duration<double> elapsed) { return secondsText(elapsed.count()); }

}  // namespace tessaro
