#pragma once
// The rules for moving an existing user to the Parakeet model once, and for
// warning about the languages it will not recognize.

#include "app/Models/TranscriptionLanguage.h"
#include "app/Models/TranscriptionModel.h"
#include "app/Models/UnsupportedLanguage.h"

#include <string>
#include <vector>

namespace tolvane::ParakeetMigration {

// True exactly when `current` is not Parakeet and the switch has not been
// offered before.
bool shouldMigrate(TranscriptionModel current, bool alreadyDone);

// The languages the one-time notice lists: those the user's preferred
// languages name; when none is named, every unsupported language if the
// choice is automatic detection, else none.
std::vector<UnsupportedLanguage> languagesToWarnAbout(TranscriptionLanguage language,
                                                      const std::vector<std::string>& preferredLanguages);

}  // namespace tolvane::ParakeetMigration
