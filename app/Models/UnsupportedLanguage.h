#pragma once
// The languages the Parakeet model cannot recognize (it writes them out
// phonetically in Latin letters instead), for the one-time language notice.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct UnsupportedLanguage {
  std::string code;  // two-letter language code
  std::string englishName;

  bool operator==(const UnsupportedLanguage&) const = default;

  // Chinese, Japanese, Korean, Arabic, Hindi, in this order.
  static const std::vector<UnsupportedLanguage>& all();

  // The entries of `all()`, in its order and each once, that any of the user's
  // preferred language identifiers names: an identifier names an entry when,
  // lower-cased, it is the entry's code or begins with the code and "-"
  // ("zh-Hant-TW", "JA").
  static std::vector<UnsupportedLanguage> matching(const std::vector<std::string>& preferredLanguages);
};

}  // namespace tolvane
