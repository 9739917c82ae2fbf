/*
 * Builds the Engine section's Qt widgets and keeps them in step with two models: EngineSection for
 * the acceleration and clean-up toggles and the active model name, and CleanupTargetsControls for
 * the clean-up scope and app list. Each widget's signal writes straight to its model and then
 * calls the `changed` callback. The widgets show the new state only when refresh() reads every
 * value back from the models. refresh() also rebuilds the per-app rows, but only when the list of
 * apps it would show has changed.
 */
#include "app/Windows/EngineSectionView.h"

#include "app/Windows/CleanupTargetsControls.h"
#include "app/Windows/EngineSection.h"
#include "app/Windows/WindowWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolvane {

// Both models are held by reference and reached from the signal lambdas, so they must outlive this
// view. The constructor builds every widget once, in display order, and ends with refresh() so the
// first paint already shows model state.
EngineSectionView::EngineSectionView(EngineSection& model, CleanupTargetsControls& targets,
                                     std::function<void()> changed)
    : PreferencesSectionFrame(EngineSection::engineHeader),
      model_(model),
      targets_(targets),
      changed_(std::move(changed)) {
  gpu_ = new QCheckBox(EngineSection::accelerationTitle);
  gpu_->setObjectName("gpu");
  // The model is written before `changed_` runs, so whatever `changed_` triggers already reads the
  // new value.
  connect(gpu_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setUseGPU(on);
    changed_();
  });
  rows()->addWidget(gpu_);
  // With no acceleration the box stays in the layout but disabled, and the "gpuUnavailable"
  // caption below it exists only in that case.
  gpu_->setEnabled(EngineSection::accelerationAvailable);
  if (!EngineSection::accelerationAvailable) {
    QLabel* why = captionLabel(EngineSection::accelerationUnavailableCaption, PreferencesColours::secondary());
    why->setObjectName("gpuUnavailable");
    rows()->addWidget(why);
  }
  // Starts empty; refresh() fills in the model name.
  activeModel_ = bodyLabel("");
  activeModel_->setObjectName("activeModel");
  setLabelColour(activeModel_, PreferencesColours::secondary());
  rows()->addWidget(formRow(EngineSection::activeModelLabel, activeModel_));
  cleanup_ = new QCheckBox(EngineSection::cleanupTitle);
  cleanup_->setObjectName("cleanup");
  connect(cleanup_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setCleanupEnabled(on);
    changed_();
  });
  rows()->addWidget(cleanup_);
  rows()->addWidget(captionLabel(EngineSection::cleanupCaption, PreferencesColours::secondary()));

  // The scope picker and the app list share one wrapper so refresh() can hide all of them with a
  // single setVisible when the model hides clean-up targets.
  targetsBlock_ = new QWidget;
  targetsBlock_->setObjectName("cleanupTargets");
  auto* targetRows = new QVBoxLayout(targetsBlock_);
  targetRows->setContentsMargins(0, 0, 0, 0);
  targetRows->setSpacing(8);
  scopePicker_ = new QComboBox;
  scopePicker_->setObjectName("scopePicker");
  std::vector<std::string> scopes;
  // Entries follow the order of `allScopes`, which is what lets the activated handler map a picker
  // index straight back to `allScopes[index]`.
  for (const CleanupTargets::Scope scope : CleanupTargets::allScopes) scopes.emplace_back(displayName(scope));
  setPickerEntries(scopePicker_, scopes);
  // QComboBox::activated fires only for a user's choice, not for setCurrentIndex, so refresh()
  // moving the picker never writes back into the targets.
  connect(scopePicker_, &QComboBox::activated, this, [this](int index) {
    targets_.setScope(CleanupTargets::allScopes[static_cast<std::size_t>(index)]);
    changed_();
  });
  targetRows->addWidget(formRow(CleanupTargetsControls::scopeLabel, scopePicker_));
  // The app rows, empty caption, add button and picker error sit in one block that refresh() hides
  // whenever `targets_.showsList()` is false.
  listBlock_ = new QWidget;
  auto* listRows = new QVBoxLayout(listBlock_);
  listRows->setContentsMargins(0, 0, 0, 0);
  listRows->setSpacing(8);
  // A nested layout of its own, so refresh() can clear and refill just the app rows while the
  // caption and button after them stay put.
  appRows_ = new QVBoxLayout;
  appRows_->setSpacing(6);
  listRows->addLayout(appRows_);
  emptyCaption_ = captionLabel(CleanupTargetsControls::emptyCaption, PreferencesColours::orange());
  emptyCaption_->setObjectName("noAppsCaption");
  listRows->addWidget(emptyCaption_);
  auto* add = new QPushButton(CleanupTargetsControls::addTitle);
  add->setObjectName("addApp");
  connect(add, &QPushButton::clicked, this, [this] {
    targets_.addApp();
    changed_();
  });
  listRows->addWidget(add, 0, Qt::AlignLeft);
  // Starts blank; refresh() sets both its text and its visibility from `pickerError()`.
  pickerError_ = captionLabel("", PreferencesColours::red());
  pickerError_->setObjectName("pickerError");
  listRows->addWidget(pickerError_);
  listRows->addWidget(captionLabel(CleanupTargetsControls::elsewhereCaption, PreferencesColours::secondary()));
  targetRows->addWidget(listBlock_);
  rows()->addWidget(targetsBlock_);
  refresh();
}

void EngineSectionView::refresh() {
  setBoxChecked(gpu_, model_.useGPU());
  setLabelText(activeModel_, model_.activeModelName());
  setBoxChecked(cleanup_, model_.cleanupEnabled());
  targetsBlock_->setVisible(model_.showsCleanupTargets());
  const CleanupTargets::Scope scope = targets_.scope();
  // `allApps` selects entry 0 and any other scope selects entry 1.
  setPickerIndex(scopePicker_, scope == CleanupTargets::Scope::allApps ? 0 : 1);
  listBlock_->setVisible(targets_.showsList());

  // Each key joins identity and name with a newline, so renaming an app triggers a rebuild just as
  // adding or removing one does. For example, {"a", "Mail"} gives "a\nMail".
  const std::vector<CleanupTargetsControls::AppRow> apps = targets_.apps();
  std::vector<std::string> keys;
  for (const auto& app : apps) keys.push_back(app.identity + '\n' + app.name);
  // Rows are rebuilt only when the key list differs in content or order, so an unchanged list is
  // not torn down on every refresh.
  if (keys != shownApps_) {
    shownApps_ = keys;
    clearLayout(appRows_);
    for (const CleanupTargetsControls::AppRow& app : apps) {
      QPushButton* remove = removeButton(app.removeHelp);
      // The identity is captured by value, so the button still names its app after `apps` goes out
      // of scope.
      connect(remove, &QPushButton::clicked, this, [this, identity = app.identity] {
        targets_.remove(identity);
        changed_();
      });
      QWidget* row = formRow(app.name, remove);
      // Naming each row "app " plus its identity lets a row be found by the app it stands for.
      row->setObjectName(QString::fromStdString("app " + app.identity));
      appRows_->addWidget(row);
    }
  }
  emptyCaption_->setVisible(targets_.showsEmptyCaption());
  // Visibility and text come from the same optional; when it is empty the label is hidden and its
  // text cleared to "".
  pickerError_->setVisible(targets_.pickerError().has_value());
  setLabelText(pickerError_, targets_.pickerError().value_or(""));
}

}  // namespace tolvane
