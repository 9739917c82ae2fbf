#pragma once

// The grammars' written-to-spoken readers as the read-back asks them, for
// the languages whose code-route readers spell numbers in Latin letters
// (Hindi, Japanese, Chinese): the grammars say them in the script they are
// dictated in. `say` is a language's grammar route.

#include "textnorm/src/itn/ReadBack.h"
#include "textnorm/src/itn/ReadingMemo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::itn {

template <std::string (*say)(std::string_view)>
struct GrammarReaders {
  // The grammar's reading of a written text, kept for the next time the
  // same text is asked.
  static std::string read(std::string_view written) {
    static ReadingMemo memo(kKept);
    return memo.get(written, say);
  }

  static std::string count(std::int64_t value) { return read(std::to_string(value)); }

  // Each digit's word, asked of the grammar once.
  static const std::string& digitWord(char digit) {
    static const std::array<std::string, 10> kWords = [] {
      std::array<std::string, 10> words;
      for (std::size_t d = 0; d < words.size(); ++d) words[d] = say(std::string(1, static_cast<char>('0' + d)));
      return words;
    }();
    return kWords[static_cast<std::size_t>(digit - '0')];
  }

  static std::string digits(std::string_view ascii) {
    std::string out;
    for (char d : ascii) out += (out.empty() ? "" : " ") + digitWord(d);
    return out;
  }

  static std::optional<std::string> whole(std::string_view written) {
    const std::string ascii = withAsciiDigits(written);
    std::string spoken = read(ascii);
    if (spoken == ascii) return std::nullopt;
    return spoken;
  }

  // Enough for every number of a long dictation and the words around them.
  static constexpr std::size_t kKept = 4096;

  static const Readers& readers() {
    static const Readers kReaders{
        .count = count,
        .digits = digits,
        .year = nullptr,
        .hundred = "",
        .ofRun = {whole},
        .ofToken = {whole},
    };
    return kReaders;
  }
};

}  // namespace textnorm::itn
