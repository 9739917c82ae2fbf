#pragma once
// The preferences window as a stand-in that shows nothing and writes what it
// is asked to the system log (category "Windows"), until the real window
// exists.

#include "app/Windows/PreferencesController.h"

namespace tolvane {

class LoggingPreferencesController final : public PreferencesController {
public:
  void show() override;
};

}  // namespace tolvane
