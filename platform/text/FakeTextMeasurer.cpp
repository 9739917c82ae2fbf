/*
 * Measures and lays out text by fixed rules for tests. codePoints decodes UTF-8 and keeps each
 * code point's own bytes, so wrapping can break a word without splitting a sequence. advance gives
 * each code point's width. layout splits the text at newlines, wraps each paragraph greedily at
 * spaces and stacks the lines, with lineSpacing between them.
 */
#include "platform/text/FakeTextMeasurer.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// UTF-8 to code points; a malformed byte counts as one code point.
std::vector<std::pair<char32_t, std::string>> codePoints(const std::string& text) {
  std::vector<std::pair<char32_t, std::string>> result;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length; a continuation byte or an invalid lead byte stands alone.
    // Continuation bytes are not checked.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text counts as its lead byte alone.
    if (i + length > text.size()) length = 1;
    // The mask keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // Example: "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    result.push_back({value, text.substr(i, length)});
    i += length;
  }
  return result;
}

double advance(char32_t c, double size) {
  if (c == U' ') return 0.25 * size;
  // Code points in the listed ranges count as wide: at point size 10, U+6F22 is 10 wide and "a" is
  // 5.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1FAFF);
  return (wide ? 1.0 : 0.5) * size;
}

}  // namespace

FontMetrics FakeTextMeasurer::metrics(const Font& font) { return {0.8 * font.pointSize, 0.2 * font.pointSize, 0}; }

double FakeTextMeasurer::width(const std::string& text, const Font& font) {
  double total = 0;
  for (const auto& [c, bytes] : codePoints(text)) total += advance(c, font.pointSize);
  return total;
}

TextLayout FakeTextMeasurer::layout(const std::string& text, const Font& font, double maxWidth, double lineSpacing) {
  const FontMetrics m = metrics(font);
  const double space = advance(U' ', font.pointSize);
  std::vector<std::string> lines;
  auto wrap = [&](const std::string& paragraph) {
    std::string line;
    double lineWidth = 0;
    auto place = [&](const std::string& word) {
      const double wordWidth = width(word, font);
      // A word joins the line only if it fits after a space. Example: at size 10 with maxWidth 30,
      // "ab cd" stays on one line, since 10 + 2.5 + 10 = 22.5.
      if (!line.empty() && lineWidth + space + wordWidth <= maxWidth) {
        line += ' ' + word;
        lineWidth += space + wordWidth;
        return;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lineWidth = 0;
      // A word wider than a whole line is broken between code points.
      for (const auto& [c, bytes] : codePoints(word)) {
        const double a = advance(c, font.pointSize);
        // The check is skipped on an empty line, so even a code point wider than maxWidth is
        // placed and every pass makes progress.
        if (!line.empty() && lineWidth + a > maxWidth) {
          lines.push_back(line);
          line.clear();
          lineWidth = 0;
        }
        line += bytes;
        lineWidth += a;
      }
    };
    std::size_t start = 0;
    // The `<=` lets the word after the last space be placed. Repeated spaces give empty words,
    // which are skipped, and the spaces themselves are not kept.
    while (start <= paragraph.size()) {
      const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
      if (end > start) place(paragraph.substr(start, end - start));
      start = end + 1;
    }
    // The last line is pushed even when empty, so "" gives one empty line and "\n" gives two.
    lines.push_back(line);
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    wrap(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  TextLayout result;
  double y = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // lineSpacing is added only between lines, never before the first or after the last.
    if (i > 0) y += lineSpacing;
    const double w = width(lines[i], font);
    // The baseline is the line's top plus the ascender.
    result.lines.push_back({lines[i], {0, y, w, m.lineHeight()}, y + m.ascender});
    result.size.width = std::max(result.size.width, w);
    y += m.lineHeight();
  }
  // The height is n × lineHeight + (n − 1) × lineSpacing for n lines.
  result.size.height = y;
  return result;
}

}  // namespace platform
