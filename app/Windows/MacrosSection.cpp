/*
 * Holds the two new-macro fields and reads the macro list from AppSettings, so rows always reflect
 * the stored list.
 */
#include "app/Windows/MacrosSection.h"

#include "app/Core/AppSettings.h"
#include "app/Windows/DictionarySection.h"

namespace tolvane {

MacrosSection::MacrosSection(AppSettings& settings) : settings_(settings) {}

// Both texts must hold visible text; a field of spaces alone keeps the button disabled.
bool MacrosSection::addEnabled() const { return hasVisibleText(newTrigger_) && hasVisibleText(newExpansion_); }

void MacrosSection::commitNewMacro() {
  settings_.addVoiceMacro(newTrigger_, newExpansion_);
  newTrigger_.clear();
  newExpansion_.clear();
}

std::vector<MacrosSection::Row> MacrosSection::rows() const {
  std::vector<Row> rows;
  for (const VoiceMacro& macro : settings_.voiceMacros.get()) {
    // A macro with trigger "my email" shows the title “my email”.
    rows.push_back({macro, "“" + macro.trigger + "”", macro.expansion});
  }
  return rows;
}

bool MacrosSection::showsEmptyText() const { return settings_.voiceMacros->empty(); }

// Removes the macro by handing the settings a one-element list.
void MacrosSection::remove(const VoiceMacro& macro) { settings_.removeVoiceMacros({macro}); }

}  // namespace tolvane
