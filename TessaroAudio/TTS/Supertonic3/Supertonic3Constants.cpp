/*
 * Both lists are function-local statics, built once on first call with thread-safe initialization
 * and shared by reference.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"

namespace tessaro::Supertonic3Constants {

const std::vector<std::string>& availableLanguages() {
  // Supertonic3Error::unsupportedLanguage prints the codes in exactly this order.
  static const std::vector<std::string> languages{"en", "ko", "ja", "ar", "bg", "cs", "da", "de", "el", "es", "et",
                                                  "fi", "fr", "hi", "hr", "hu", "id", "it", "lt", "lv", "nl", "pl",
                                                  "pt", "ro", "ru", "sk", "sl", "sv", "tr", "uk", "vi", "na"};
  return languages;
}

const std::set<std::string>& cjkLanguages() {
  static const std::set<std::string> languages{"ko", "ja"};
  return languages;
}

}  // namespace tessaro::Supertonic3Constants
