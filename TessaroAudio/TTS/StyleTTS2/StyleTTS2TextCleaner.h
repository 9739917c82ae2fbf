#pragma once
// Maps a phoneme string to StyleTTS2 symbol ids: a fixed table of 177
// user-perceived characters (the pad, punctuation, Latin letters and IPA
// symbols). Characters are matched after canonical composition; characters
// the table does not hold are dropped. Tables are built once; thread-safe.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::StyleTTS2TextCleaner {

inline constexpr std::string_view padSymbol = "$";
// ; : , . ! ? ¡ ¿ — … " « » “ ” and the space.
inline constexpr std::string_view punctuation = ";:,.!?\u00A1\u00BF\u2014\u2026\"\u00AB\u00BB\u201C\u201D ";
inline constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// 109 code points forming 108 characters: the apostrophe with U+0329 after it is one.
inline constexpr std::string_view ipaLetters = "ɑɐɒæɓʙβɔɕçɗɖðʤəɘɚɛɜɝɞɟʄɡɠɢʛɦɧħɥʜɨɪʝɭɬɫɮʟɱɯɰŋɳɲɴøɵɸθœɶʘɹɺɾɻʀʁɽʂʃʈʧʉʊʋⱱʌɣɤʍχʎʏʑʐʒʔʡʕʢǀǁǂǃˈˌːˑʼʴʰʱʲʷˠˤ˞↓↑→↗↘'̩'ᵻ";

// The pad, then the characters of punctuation, letters and ipaLetters.
const std::vector<std::string>& symbols();
// Each symbol to its position in symbols().
const std::map<std::string, std::int32_t>& dictionary();
// 177.
std::size_t vocabularySize();

// The ids of the string's characters (0 first when `prependPad`).
std::vector<std::int32_t> encode(std::string_view phonemes, bool prependPad);

// The string's user-perceived characters after canonical composition.
std::vector<std::string> characters(std::string_view text);

}  // namespace tessaro::StyleTTS2TextCleaner
