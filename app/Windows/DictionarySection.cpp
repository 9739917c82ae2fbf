/*
 * Backs the Dictionary section with the term list stored in the settings and the terms the
 * coordinator reports as dropped on the last dictation. A row is marked not sent when its term
 * appears exactly in that dropped list, and the notice counts that list.
 */
#include "app/Windows/DictionarySection.h"

#include "app/Core/AppSettings.h"
#include "app/Refinement/UnicodeText.h"
#include "app/Windows/PreferencesCoordinator.h"

#include <algorithm>

namespace tolvane {

bool hasVisibleText(const std::string& text) { return !unicode::trimmedWhitespace(text).empty(); }

DictionarySection::DictionarySection(AppSettings& settings, PreferencesCoordinator& coordinator)
    : settings_(settings), coordinator_(coordinator) {}

bool DictionarySection::addEnabled() const { return hasVisibleText(newTerm_); }

void DictionarySection::add() {
  settings_.addDictionaryTerm(newTerm_);
  newTerm_.clear();
}

std::vector<DictionarySection::Row> DictionarySection::rows() const {
  const std::vector<std::string>& dropped = coordinator_.droppedVocabularyTerms();
  std::vector<Row> rows;
  for (const std::string& term : settings_.dictionary.get()) {
    // The match is exact and a linear search, once for each stored term.
    const bool notSent = std::find(dropped.begin(), dropped.end(), term) != dropped.end();
    rows.push_back({term, notSent, "Remove " + term});
  }
  return rows;
}

bool DictionarySection::showsEmptyText() const { return settings_.dictionary->empty(); }

std::optional<std::string> DictionarySection::droppedNotice() const {
  const std::size_t count = coordinator_.droppedVocabularyTerms().size();
  // A count of 1 gives "1 term did not fit…", a count of 3 gives "3 terms did not fit…".
  if (count == 0) return std::nullopt;
  return std::to_string(count) + (count == 1 ? " term" : " terms") +
         " did not fit the speech model's prompt limit on the last dictation and had no effect. Remove some to "
         "make room.";
}

// The settings take a list of terms, so one term is wrapped in a one-element list.
void DictionarySection::remove(const std::string& term) { settings_.removeDictionaryTerms({term}); }

}  // namespace tolvane
