#pragma once
// The preferences form: one scrolling column of the seven sections (Model,
// HUD, Engine, Microphone Input, Trigger, Dictionary, Macros), 460 by 540
// points, following every published change of the settings and the
// coordinator on the next turn of the loop. It reads the input devices each
// time it comes on screen, stops a shortcut recording when it leaves the
// screen, hands keys to the recorder while one records, stays disabled
// while an indicator import runs, and presents the import alert.
// Main thread only; the model outlives the view.

#include "platform/core/Published.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QScrollArea;

namespace tolvane {

class DictionarySectionView;
class EngineSectionView;
class HUDSectionView;
class MacrosSectionView;
class MicrophoneSectionView;
class ModelSectionView;
class PreferencesModel;
class ShortcutKeyFilter;
class TriggerSectionView;

class PreferencesView final : public QWidget {
public:
  // `fnKeysymName`: the X keysym name of the key that stands for fn.
  PreferencesView(PreferencesModel& model, const std::string& fnKeysymName, QWidget* parent = nullptr);
  ~PreferencesView() override;

  // Brings every section up to date at once.
  void refresh();
  // Scrolls until the section with this header is in view.
  void scrollToSection(const std::string& header);
  QScrollArea* scrollArea() const { return scroll_; }
  // Called before the window goes away for good: the hide that follows no
  // longer reaches the coordinator, which may be going away itself.
  void detach();
  // The import alert while it is up.
  QMessageBox* importAlert() const { return alert_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void refreshSoon();
  void followRecorder();
  void followImport();

  PreferencesModel& model_;
  QScrollArea* scroll_;
  QWidget* form_;
  ModelSectionView* modelSection_;
  HUDSectionView* hudSection_;
  EngineSectionView* engineSection_;
  MicrophoneSectionView* microphoneSection_;
  TriggerSectionView* triggerSection_;
  DictionarySectionView* dictionarySection_;
  MacrosSectionView* macrosSection_;
  std::unique_ptr<ShortcutKeyFilter> keyFilter_;
  bool filterInstalled_ = false;
  bool detached_ = false;
  QMessageBox* alert_ = nullptr;
  QTimer refreshTimer_;
  std::vector<platform::Subscription> subscriptions_;
};

}  // namespace tolvane
