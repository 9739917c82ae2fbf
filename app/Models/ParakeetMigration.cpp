/*
 * Decides whether to offer the one-time switch to Parakeet, and which unsupported languages its
 * notice lists.
 */
#include "app/Models/ParakeetMigration.h"

namespace tolvane::ParakeetMigration {

bool shouldMigrate(TranscriptionModel current, bool alreadyDone) {
  return current != TranscriptionModel::parakeetV3 && !alreadyDone;
}

std::vector<UnsupportedLanguage> languagesToWarnAbout(TranscriptionLanguage language,
                                                      const std::vector<std::string>& preferredLanguages) {
  std::vector<UnsupportedLanguage> matches = UnsupportedLanguage::matching(preferredLanguages);
  // Languages the user named win even when the choice is English.
  if (!matches.empty()) return matches;
  if (language == TranscriptionLanguage::autoDetect) return UnsupportedLanguage::all();
  return {};
}

}  // namespace tolvane::ParakeetMigration
