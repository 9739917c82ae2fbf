#pragma once
// Everything the preferences window shows, without its drawing: the seven
// sections in the form's order over the settings, the coordinator and the
// window's own state (half-typed fields, the device list, the recorder, the
// import alert, the throw demo). It lives as long as the window, which is
// kept when closed, so that state survives closing and opening again.
// Main thread only.

#include "app/Engines/WorkQueue.h"
#include "app/Windows/CleanupTargetsControls.h"
#include "app/Windows/DictionarySection.h"
#include "app/Windows/EngineSection.h"
#include "app/Windows/HUDSection.h"
#include "app/Windows/MacrosSection.h"
#include "app/Windows/ModelSection.h"
#include "app/Windows/ThrowDemo.h"
#include "app/Windows/TriggerSection.h"

#include <string>

namespace tolvane {

class CustomIndicatorStore;
class FileChooser;
class PreferencesCoordinator;

class PreferencesModel {
public:
  static constexpr const char* windowTitle = "Tolvane Voice — Preferences";
  static constexpr double width = 460;
  static constexpr double height = 540;

  struct Services {
    PreferencesCoordinator& coordinator;
    platform::MainLoop& loop;
    FileChooser& chooser;
    CustomIndicatorStore& indicators;
    // Where indicator imports run; empty: a thread of their own.
    WorkQueue worker;
    // The key that stands for fn on this desktop ("Right Ctrl").
    std::string fnKeyName;
  };

  explicit PreferencesModel(Services services);

  // Each time the form comes on screen: reads the input devices.
  void formShown();
  // When the form leaves the screen: stops recording a shortcut (and reloads
  // the global hotkeys, also when nothing recorded).
  void formHidden();

  PreferencesCoordinator& coordinator() { return coordinator_; }

  ModelSection model;
  HUDSection hud;
  ThrowDemo throwDemo;
  EngineSection engine;
  CleanupTargetsControls cleanupTargets;
  TriggerSection trigger;
  DictionarySection dictionary;
  MacrosSection macros;

private:
  PreferencesCoordinator& coordinator_;
};

}  // namespace tolvane
