// Tolvane Voice: the tray application. Builds the coordinator over the real
// Linux services (Qt's event loop, PulseAudio, X11 RECORD and XTEST, the
// XDG folders) and runs until Quit, SIGINT or SIGTERM, all of which leave
// through the same path, so the output muted for a dictation is restored.

#include "TolvaneKit/Catalog/TolvaneCatalog.h"
#include "app/Core/AppState.h"
#include "app/Core/StoreModelInstaller.h"
#include "app/Core/TranscriberRecognition.h"
#include "app/Engines/ModelStore.h"
#include "app/Engines/Transcriber.h"
#include "app/Refinement/CleanupEngine.h"
#include "app/Shell/ConsoleLogSink.h"
#include "app/Shell/QtUserInterface.h"
#include "app/Shell/TrayIcon.h"
#include "app/Windows/FnKeyName.h"
#include "platform/audio/PulseAudioInput.h"
#include "platform/audio/PulseOutputMute.h"
#include "platform/core/Environment.h"
#include "platform/core/OpenMpWait.h"
#include "platform/core/QtMainLoop.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/TerminationSignals.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/folders/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/keys/X11KeyEventTaps.h"
#include "platform/log/SystemLog.h"
#include "platform/permissions/DesktopPermissions.h"
#include "platform/relocation/LinuxRelocation.h"
#include "platform/textinput/X11TextInput.h"
#include "platform/workspace/X11Workspace.h"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  using namespace tolvane;
  // Recognition shares the processors with whatever else the desktop runs.
  platform::runWithBriefOpenMpSpin(argv);

  QApplication application(argc, argv);
  QApplication::setApplicationName("Tolvane Voice");
  QApplication::setQuitOnLastWindowClosed(false);

  // Kept until the process ends: a recognition or download still finishing
  // on another thread at quit may post to it, which close() turns into nothing.
  // Held by a static so that it stays reachable, not leaked, to the very end.
  static platform::QtMainLoop& loop = *new platform::QtMainLoop();
  platform::TerminationSignals termination(loop, [](int) { QApplication::quit(); });

  const platform::ProcessEnvironment& environment = platform::ProcessEnvironment::shared();
  if (environment.get(ConsoleLogSink::variable) == "stderr") {
    platform::setSystemLog(std::make_shared<ConsoleLogSink>());
  }
  const platform::XdgFolders& folders = platform::XdgFolders::shared();

  // One application per user: starting it again while it runs opens the
  // running one's preferences, and this process has nothing more to do.
  std::unique_ptr<platform::SingleInstance> instance;
  try {
    instance = std::make_unique<platform::SingleInstance>(
        loop, platform::SingleInstance::defaultFolder(environment, folders, "tolvane-voice"), [] {
          if (std::shared_ptr<AppState> current = AppState::current()) current->showPreferences();
        });
  } catch (const platform::SingleInstanceError& error) {
    std::cerr << "Tolvane Voice: cannot start: " << error.what() << std::endl;
    return 1;
  }
  if (instance->role() == platform::SingleInstance::Role::secondary) return 0;

  platform::JsonFileUserDefaults defaults(platform::JsonFileUserDefaults::defaultFolder());
  platform::PulseAudioInput input;
  platform::PulseOutputMute output;
  platform::DesktopPermissions permissions;
  platform::X11KeyEventTaps keyTaps(loop, platform::X11KeyEventTaps::Options::fromEnvironment(environment));
  platform::X11TextInput textInput(loop);
  platform::X11Workspace workspace;
  platform::LinuxRelocation relocation;

  std::shared_ptr<ModelStore> store = ModelStore::shared();
  StoreModelInstaller models(store, loop);
  TranscriberRecognition recognition(std::make_shared<Transcriber>(), loop);
  auto cleanup = std::make_shared<CleanupEngine>([store] { return store->cleanupModelURL(); });
  kit::TolvaneCatalog catalog(loop, platform::createHttpClient(), kit::TolvaneCatalog::addressFrom(defaults));
  QtUserInterface userInterface(loop, permissions, workspace, catalog, desktopFnKeyName(environment),
                                platform::X11KeyEventTaps::Options::fromEnvironment(environment).fnKey);

  std::shared_ptr<AppState> appState = AppState::create(AppState::Services{
      loop,
      AppSettings::Services::standard(defaults, &input),
      output,
      permissions,
      input,
      folders,
      recognition,
      models,
      cleanup,
      textInput,
      keyTaps,
      workspace,
      RecordingStore::shared(),
      relocation,
      userInterface,
      userInterface});

  std::unique_ptr<TrayIcon> tray;
  if (TrayIcon::available()) {
    tray = std::make_unique<TrayIcon>(
        *appState, MenuBarShell{[&userInterface] { userInterface.showTolvaneLine(); }, [] { QApplication::quit(); },
                                userInterface.appearance(), userInterface.fnKeyName()});
  } else {
    std::cerr << "Tolvane Voice: this desktop has no system tray, so there is no menu; dictation works all the "
                 "same. Quit with Ctrl+C."
              << std::endl;
  }

  application.exec();
  tray.reset();
  appState->cancelDownloads();
  appState.reset();
  instance.reset();
  loop.close();
  return 0;
}
