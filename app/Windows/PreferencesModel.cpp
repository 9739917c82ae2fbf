/*
 * Builds every preferences section from one Services bundle, all over the coordinator's shared
 * settings. It also forwards the form's showing and hiding to the engine's device list and the
 * shortcut recorder.
 */
#include "app/Windows/PreferencesModel.h"

#include "app/Windows/PreferencesCoordinator.h"

namespace tolvane {

// Members are built in their declaration order; the worker queue is moved into the HUD section
// alone.
PreferencesModel::PreferencesModel(Services services)
    : model(services.coordinator.settings(), services.coordinator),
      hud(services.coordinator.settings(), services.coordinator, services.indicators, services.chooser,
          services.loop, std::move(services.worker)),
      throwDemo(services.coordinator.settings(), services.loop,
                [&coordinator = services.coordinator] { coordinator.tryThrow(); }),
      engine(services.coordinator.settings(), services.coordinator),
      cleanupTargets(services.coordinator.settings(), services.chooser),
      trigger(services.coordinator.settings(), services.coordinator, services.loop, services.fnKeyName),
      dictionary(services.coordinator.settings(), services.coordinator),
      macros(services.coordinator.settings()),
      coordinator_(services.coordinator) {}

void PreferencesModel::formShown() { engine.refreshDevices(); }

// Hiding the form stops any shortcut recording in progress.
void PreferencesModel::formHidden() { trigger.recorder().stop(); }

}  // namespace tolvane
