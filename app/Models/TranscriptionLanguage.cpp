/*
 * Resolves a stored raw value by trying each case of allCases, English first, and returns the
 * first exact match; that list is one function-local static built on first use.
 */
#include "app/Models/TranscriptionLanguage.h"

namespace tolvane {

std::optional<TranscriptionLanguage> TranscriptionLanguage::fromRawValue(std::string_view raw) {
  for (TranscriptionLanguage language : allCases()) {
    if (language.rawValue() == raw) return language;
  }
  return std::nullopt;
}

const std::array<TranscriptionLanguage, 2>& TranscriptionLanguage::allCases() {
  static const std::array<TranscriptionLanguage, 2> cases{english, autoDetect};
  return cases;
}

}  // namespace tolvane
