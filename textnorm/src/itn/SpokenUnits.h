#pragma once

// The units spoken and read-back words are compared by: words for the
// languages that space them, characters for those that do not.

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::itn {

// The words of a text lower-cased, cut at white space and hyphens, without
// the marks around them, Latin letters without their accents ("dieciséis"
// and "dieciseis" alike), the umlauts and "ß" as German spells them without
// ("fünf" as "fuenf").
std::vector<std::string> foldedWords(std::string_view text);

// The characters of a text that does not space its words, white space and
// marks left out, the numerals said either way as one (两 as 二, 零 as 〇).
std::vector<std::string> characters(std::string_view text);

}  // namespace textnorm::itn
