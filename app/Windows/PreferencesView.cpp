/*
 * Builds the fixed-size preferences window: a scroll area holding one form of seven section views
 * over a PreferencesModel. Section actions and change notices all funnel into refreshSoon, a
 * zero-interval single-shot timer, so a burst yields one refresh of every section. Notices come
 * from the settings, the coordinator, the HUD section, the throw demo and the recorder. refresh()
 * also installs or removes the app-wide shortcut key filter to match the recorder, and opens the
 * import error alert. After detach(), showing and hiding no longer touch the model and no notices
 * arrive.
 */
#include "app/Windows/PreferencesView.h"

#include "TolvaneKit/Glass/GlassPalette.h"
#include "app/Core/AppSettings.h"
#include "app/Windows/DictionarySectionView.h"
#include "app/Windows/EngineSectionView.h"
#include "app/Windows/HUDSectionView.h"
#include "app/Windows/MacrosSectionView.h"
#include "app/Windows/MicrophoneSectionView.h"
#include "app/Windows/ModelSectionView.h"
#include "app/Windows/PreferencesCoordinator.h"
#include "app/Windows/PreferencesModel.h"
#include "app/Windows/ShortcutKeyFilter.h"
#include "app/Windows/TriggerSectionView.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tolvane {

PreferencesView::PreferencesView(PreferencesModel& model, const std::string& fnKeysymName, QWidget* parent)
    : QWidget(parent), model_(model), keyFilter_(std::make_unique<ShortcutKeyFilter>(model.trigger.recorder(), fnKeysymName)) {
  setObjectName("preferences");
  setFixedSize(static_cast<int>(PreferencesModel::width), static_cast<int>(PreferencesModel::height));
  // The form stands on the dark glass: its widgets take the glass's colours,
  // never the desktop's.
  setPalette(kit::TolvaneGlass::palette());

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setObjectName("form");
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  form_ = new QWidget;
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(18, 16, 18, 18);
  column->setSpacing(18);
  // Every section shares this callback, so any action only queues a refresh.
  const auto changed = [this] { refreshSoon(); };
  modelSection_ = new ModelSectionView(model_.model, changed);
  hudSection_ = new HUDSectionView(model_.hud, model_.throwDemo, changed);
  engineSection_ = new EngineSectionView(model_.engine, model_.cleanupTargets, changed);
  microphoneSection_ = new MicrophoneSectionView(model_.engine, changed);
  triggerSection_ = new TriggerSectionView(model_.trigger, changed);
  dictionarySection_ = new DictionarySectionView(model_.dictionary, changed);
  macrosSection_ = new MacrosSectionView(model_.macros, changed);
  for (QWidget* section : std::initializer_list<QWidget*>{modelSection_, hudSection_, engineSection_,
                                                          microphoneSection_, triggerSection_, dictionarySection_,
                                                          macrosSection_}) {
    column->addWidget(section);
  }
  column->addStretch(1);
  // The form is as wide as the window: pickers shorten their entries, and
  // long texts wrap, rather than widening it.
  for (QComboBox* picker : form_->findChildren<QComboBox*>()) {
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(12);
  }
  scroll_->setWidget(form_);
  form_->setAutoFillBackground(false);  // the glass shows through

  // Observers hear a change before it is stored: read the values on the
  // next turn of the loop, once per burst of changes.
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(0);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
  subscriptions_.push_back(model_.coordinator().settings().objectWillChange.subscribe(changed));
  subscriptions_.push_back(model_.coordinator().objectWillChange().subscribe(changed));
  subscriptions_.push_back(model_.hud.changed.subscribe(changed));
  subscriptions_.push_back(model_.throwDemo.changed.subscribe(changed));
  // The recorder's notice updates the key filter at once rather than on the timer, so the filter
  // is in place before the next key press.
  subscriptions_.push_back(model_.trigger.recorder().changed.subscribe([this] {
    followRecorder();
    refreshSoon();
  }));
  refresh();
}

PreferencesView::~PreferencesView() {
  // The application holds the filter by pointer, so it is removed before the owning unique_ptr
  // destroys it.
  if (filterInstalled_) qApp->removeEventFilter(keyFilter_.get());
}

void PreferencesView::refreshSoon() { refreshTimer_.start(); }

void PreferencesView::refresh() {
  // Stopping the timer keeps a queued refresh from running again right after this one.
  refreshTimer_.stop();
  followRecorder();
  modelSection_->refresh();
  hudSection_->refresh();
  engineSection_->refresh();
  microphoneSection_->refresh();
  triggerSection_->refresh();
  dictionarySection_->refresh();
  macrosSection_->refresh();
  followImport();
}

// The key filter is installed exactly while the recorder records.
void PreferencesView::followRecorder() {
  const bool recording = model_.trigger.recorder().isRecording();
  // Acting only on a change keeps each install paired with exactly one removal.
  if (recording == filterInstalled_) return;
  if (recording) {
    // The filter is reset before each install, so a new recording starts from a fresh state.
    keyFilter_->reset();
    qApp->installEventFilter(keyFilter_.get());
  } else {
    qApp->removeEventFilter(keyFilter_.get());
  }
  filterInstalled_ = recording;
}

void PreferencesView::followImport() {
  // The whole form is disabled while an indicator import runs.
  form_->setEnabled(!model_.hud.importing());
  const std::optional<std::string> message = model_.hud.importErrorMessage();
  // Only one alert exists at a time; while it is open, the same message does not open a second
  // one.
  if (!message || alert_ != nullptr) return;
  alert_ = new QMessageBox(QMessageBox::Warning, HUDSection::alertTitle, HUDSection::alertTitle, QMessageBox::NoButton,
                           this);
  alert_->setObjectName("importAlert");
  alert_->setTextFormat(Qt::PlainText);
  alert_->setInformativeText(QString::fromStdString(*message));
  // A single button acting as both escape and default means Esc and Return both close the alert.
  QPushButton* ok = alert_->addButton(HUDSection::alertButton, QMessageBox::RejectRole);
  alert_->setEscapeButton(static_cast<QAbstractButton*>(ok));
  alert_->setDefaultButton(ok);
  alert_->setWindowModality(Qt::WindowModal);
  // Deleting later avoids destroying the box inside its own signal. Dismissing the error keeps the
  // next refresh from reopening it.
  connect(alert_, &QMessageBox::finished, this, [this] {
    alert_->deleteLater();
    alert_ = nullptr;
    model_.hud.dismissImportError();
  });
  alert_->open();
}

void PreferencesView::scrollToSection(const std::string& header) {
  // The section is found by a child object named "section " followed by the header; if none
  // matches, nothing happens.
  if (auto* section = form_->findChild<QWidget*>(QString::fromStdString("section " + header))) {
    scroll_->ensureWidgetVisible(section, 0, 0);
    // After ensureWidgetVisible, setting the scroll bar to the section's y puts the section's top
    // at the top of the view.
    scroll_->verticalScrollBar()->setValue(section->y());
  }
}

void PreferencesView::showEvent(QShowEvent* event) {
  // Once detached, showing the window neither reads devices nor refreshes.
  if (!detached_) {
    model_.formShown();
    refresh();
  }
  QWidget::showEvent(event);
}

void PreferencesView::detach() {
  detached_ = true;
  // Clearing the subscriptions and stopping the timer stops any further refreshes, and removing
  // the filter leaves no key filter installed on the application.
  subscriptions_.clear();
  refreshTimer_.stop();
  if (filterInstalled_) qApp->removeEventFilter(keyFilter_.get());
  filterInstalled_ = false;
}

void PreferencesView::hideEvent(QHideEvent* event) {
  if (!detached_) model_.formHidden();
  QWidget::hideEvent(event);
}

}  // namespace tolvane
