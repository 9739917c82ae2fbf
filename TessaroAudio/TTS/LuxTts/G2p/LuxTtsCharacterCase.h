#pragma once
// Letters and letter case of user-perceived characters, as the LuxTTS front
// end reads them. A character is upper case when its first scalar has the
// Uppercase property, or is cased and the character is unchanged by
// upper-casing (full mappings, no locale); lower case likewise. A letter is a
// character whose first scalar is of a letter category (L*).

#include <string_view>

namespace tessaro::LuxTtsCharacterCase {

bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);
bool isLetter(std::string_view character);

// More than one user-perceived character.
bool hasSeveralCharacters(std::string_view text);
// Every user-perceived character is a letter (false for an empty text).
bool isAllLetters(std::string_view text);

}  // namespace tessaro::LuxTtsCharacterCase
