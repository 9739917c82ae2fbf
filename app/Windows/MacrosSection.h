#pragma once
// The preferences' "Macros" section without its drawing: the two fields and
// "Add Macro", one row per macro (the trigger between typographic quotation
// marks over its expansion) and the empty-list text. Main thread only.

#include "app/Refinement/VoiceMacro.h"

#include <string>
#include <vector>

namespace tolvane {

class AppSettings;

class MacrosSection {
public:
  static constexpr const char* header = "Macros";
  static constexpr const char* triggerPlaceholder = "When I say…";
  static constexpr const char* expansionPlaceholder = "…insert this";
  static constexpr const char* addTitle = "Add Macro";
  static constexpr const char* emptyText =
      "No macros yet. Say the trigger phrase anywhere in a dictation and it becomes the saved text — \"insert my "
      "email\" always becoming the same address, for example.";
  static constexpr const char* footer =
      "Matched case-insensitively, anywhere in what you said, on the final transcript only — never on the live "
      "preview while you're still talking.";
  static constexpr const char* removeHelp = "Remove this macro";

  struct Row {
    VoiceMacro macro;
    std::string title;      // “trigger”
    std::string expansion;  // shown on one line
    bool operator==(const Row&) const = default;
  };

  explicit MacrosSection(AppSettings& settings);

  const std::string& newTrigger() const { return newTrigger_; }
  const std::string& newExpansion() const { return newExpansion_; }
  void setNewTrigger(std::string text) { newTrigger_ = std::move(text); }
  void setNewExpansion(std::string text) { newExpansion_ = std::move(text); }
  bool addEnabled() const;
  // Return in the expansion field and "Add Macro": hands both texts as typed
  // to the settings, then empties both fields whatever was added.
  void commitNewMacro();

  std::vector<Row> rows() const;
  bool showsEmptyText() const;
  void remove(const VoiceMacro& macro);

private:
  AppSettings& settings_;
  std::string newTrigger_;
  std::string newExpansion_;
};

}  // namespace tolvane
