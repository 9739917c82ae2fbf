#pragma once
// The preferences' "Dictionary" section without its drawing: the add field
// and button, one row per term (marked "not sent" when the speech model's
// prompt could not hold it on the last dictation), the empty-list text, and
// the notice of how many terms did not fit. Main thread only.

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class PreferencesCoordinator;

class DictionarySection {
public:
  static constexpr const char* header = "Dictionary";
  static constexpr const char* placeholder = "Add a name, brand, or term…";
  static constexpr const char* addTitle = "Add";
  static constexpr const char* emptyText =
      "No terms yet. Add the exact spelling of names or jargon Whisper tends to get wrong.";
  static constexpr const char* notSentText = "not sent";
  static constexpr const char* footer =
      "Spell each term exactly as you want it to appear. Terms anchor recognition, and are the only corrections "
      "the cleanup pass may make.";

  struct Row {
    std::string term;
    bool notSent = false;
    std::string removeHelp;  // "Remove " + the term
    bool operator==(const Row&) const = default;
  };

  DictionarySection(AppSettings& settings, PreferencesCoordinator& coordinator);

  // The add field's text (view state: kept while the window is closed).
  const std::string& newTerm() const { return newTerm_; }
  void setNewTerm(std::string text) { newTerm_ = std::move(text); }
  bool addEnabled() const;
  // Return in the field and "Add": hands the text as typed to the settings,
  // then empties the field whatever was added.
  void add();

  std::vector<Row> rows() const;
  bool showsEmptyText() const;
  // "N term(s) did not fit …", present while the last dictation dropped any.
  std::optional<std::string> droppedNotice() const;
  void remove(const std::string& term);

private:
  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
  std::string newTerm_;
};

// Whether `text` holds anything but white space and line breaks.
bool hasVisibleText(const std::string& text);

}  // namespace tolvane
