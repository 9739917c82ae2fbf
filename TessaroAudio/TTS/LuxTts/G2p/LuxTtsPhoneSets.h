#pragma once
// The fixed character sets of the LuxTTS pronunciation front end. A phone is
// one user-perceived character of an IPA text; a character with a combining
// mark is never a member of these single-character sets.

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::LuxTtsPhoneSets {

inline constexpr std::string_view primaryStress = "\u02C8";
inline constexpr std::string_view secondaryStress = "\u02CC";
inline constexpr std::string_view rhotic = "\u0279";  // ɹ
inline constexpr std::string_view flap = "\u027E";    // ɾ

// "," "." "!" "?" ";" ":".
bool isClausePunct(std::string_view character);
// The nineteen vowel phones: a e i o u æ ɑ ɐ ɔ ə ɛ ɜ ɪ ʊ ʌ ʉ ɒ ɚ ᵻ.
bool isVowel(std::string_view character);
bool isStressMark(std::string_view character);
// p t k f θ s ʃ.
bool isVoiceless(std::string_view character);
// s z ʃ ʒ.
bool isSibilant(std::string_view character);

// "won't" → "will", "can't" → "can", "shan't" → "shall"; nothing for others.
std::optional<std::string_view> contractionBase(std::string_view word);

// The first character of a pronunciation that is not a stress mark.
std::optional<std::string> firstPhone(std::string_view pronunciation);

// The text's last user-perceived character (empty for an empty text).
std::string_view lastCharacter(std::string_view text);

}  // namespace tessaro::LuxTtsPhoneSets
