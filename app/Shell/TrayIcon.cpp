#include "app/Shell/TrayIcon.h"

#include "app/Core/AppState.h"
#include "app/Shell/MenuBarIcon.h"
#include "platform/folders/Folders.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cmath>

namespace tolvane {
namespace {

constexpr int transcriptMenuWidth = 60;  // characters of the last transcript shown

// A menu entry's text is plain: "&" would otherwise mark a shortcut letter.
QString plain(const std::string& text) {
  QString result = QString::fromStdString(text);
  result.replace('&', "&&");
  result.replace('\n', ' ');
  return result;
}

QString elided(const std::string& text) {
  QString result = QString::fromStdString(text);
  if (result.size() > transcriptMenuWidth) result = result.left(transcriptMenuWidth - 1) + QChar(0x2026);
  result.replace('&', "&&");
  return result;
}

}  // namespace

struct TrayIcon::Parts {
  AppState& app;
  QSystemTrayIcon tray;
  QMenu menu;
  QAction* status = nullptr;
  QAction* cleanupNote = nullptr;
  QAction* warming = nullptr;
  QAction* permissionsBanner = nullptr;
  QAction* transcript = nullptr;
  QAction* count = nullptr;
  QAction* recording = nullptr;
  QMenu* models = nullptr;
  std::vector<std::pair<QAction*, TranscriptionModel>> modelActions;
  QTimer refreshSoon;
  platform::Subscription appChanges;
  platform::Subscription permissionChanges;
  platform::Subscription settingsChanges;

  explicit Parts(AppState& appState) : app(appState) {
    status = menu.addAction("");
    status->setEnabled(false);
    cleanupNote = menu.addAction("");
    cleanupNote->setEnabled(false);
    warming = menu.addAction("");
    warming->setEnabled(false);
    permissionsBanner = menu.addAction("Permissions needed — show…");
    QObject::connect(permissionsBanner, &QAction::triggered, [this] { app.showPermissionsWindow(); });
    menu.addSeparator();
    transcript = menu.addAction("");
    transcript->setEnabled(false);
    count = menu.addAction("");
    count->setEnabled(false);
    recording = menu.addAction("Open Recordings Folder");
    QObject::connect(recording, &QAction::triggered, [this] { app.openRecordingsFolder(); });
    QAction* retry = menu.addAction("Redictate Last Recording");
    QObject::connect(retry, &QAction::triggered, [this] { app.retryLastDictation(); });
    menu.addSeparator();

    models = menu.addMenu("Speech Model");
    auto* group = new QActionGroup(models);
    for (const TranscriptionModel model : TranscriptionModel::selectableTiers()) {
      QAction* action = models->addAction(plain(std::string(model.displayName())));
      action->setCheckable(true);
      group->addAction(action);
      modelActions.emplace_back(action, model);
      QObject::connect(action, &QAction::triggered, [this, model] { choose(model); });
    }
    QAction* preferences = menu.addAction("Preferences…");
    QObject::connect(preferences, &QAction::triggered, [this] { app.showPreferences(); });
    menu.addSeparator();
    QAction* quit = menu.addAction("Quit Tolvane Voice");
    QObject::connect(quit, &QAction::triggered, [] { QApplication::quit(); });

    tray.setIcon(menuBarIcon(platform::XdgFolders::shared().resources()));
    tray.setContextMenu(&menu);
    QObject::connect(&tray, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) menu.popup(QCursor::pos());
    });

    // Observers hear a change before it is stored: read the values on the
    // next turn of the loop, once per burst of changes.
    refreshSoon.setSingleShot(true);
    refreshSoon.setInterval(0);
    QObject::connect(&refreshSoon, &QTimer::timeout, [this] { refresh(); });
    appChanges = app.objectWillChange.subscribe([this] { refreshSoon.start(); });
    permissionChanges = app.permissions().objectWillChange.subscribe([this] { refreshSoon.start(); });
    settingsChanges = app.settings().objectWillChange.subscribe([this] { refreshSoon.start(); });
    refresh();
    tray.show();
  }

  void choose(TranscriptionModel model) {
    AppSettings& settings = app.settings();
    settings.model = model;
    settings.save();
    app.downloadModel(model);
  }

  void refresh() {
    const EngineState& state = *app.state();
    status->setText(plain(state.statusLine()));
    tray.setToolTip("Tolvane Voice — " + plain(state.statusLine()));

    cleanupNote->setVisible(app.cleanupNotice->has_value());
    if (*app.cleanupNotice) cleanupNote->setText(plain(**app.cleanupNotice));

    const auto progress = app.setupProgress();
    const bool busySetup = *app.isPrewarming || progress.has_value();
    warming->setVisible(busySetup);
    if (busySetup) {
      QString line = plain(*app.setupTitle);
      if (progress) line += QString(" — %1%").arg(static_cast<int>(std::floor(*progress * 100)));
      warming->setText(line);
    }
    permissionsBanner->setVisible(!app.permissions().allGranted());

    transcript->setText(app.lastTranscript->empty() ? QString("No dictation yet") : elided(*app.lastTranscript));
    count->setText(QString("Dictations since launch: %1").arg(*app.transcriptionCount));
    recording->setEnabled(app.lastRecordingURL->has_value());

    for (auto& [action, model] : modelActions) action->setChecked(model == *app.settings().model);
  }
};

TrayIcon::TrayIcon(AppState& appState) : parts_(std::make_unique<Parts>(appState)) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace tolvane
