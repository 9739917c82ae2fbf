/*
 * Builds the Trigger section's widgets once and fills them from the TriggerSection model. The
 * constructor lays out the hold row, the toggle row, both warnings, and the preview button with
 * its caption. refresh() then copies the model's current texts, tints, visibility and enabled
 * state into those widgets. Each button calls the model first and then changed_, so whoever owns
 * the view learns of the change after the model has moved on.
 */
#include "app/Windows/TriggerSectionView.h"

#include "app/Windows/TolvaneTheme.h"
#include "app/Windows/TriggerSection.h"
#include "app/Windows/WindowWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

TriggerSectionView::TriggerSectionView(TriggerSection& model, std::function<void()> changed)
    : PreferencesSectionFrame(TriggerSection::header), model_(model), changed_(std::move(changed)) {
  hold_ = addRow(ShortcutRecorder::Target::hold);
  toggle_ = addRow(ShortcutRecorder::Target::toggle);
  // Both warning labels start empty; refresh() decides their text and whether they show.
  warning_ = captionLabel("", PreferencesColours::orange());
  warning_->setObjectName("bareModifierWarning");
  rows()->addWidget(warning_);
  desktopWarning_ = captionLabel("", PreferencesColours::orange());
  desktopWarning_->setObjectName("desktopShortcutWarning");
  rows()->addWidget(desktopWarning_);
  preview_ = new QPushButton(TriggerSection::previewTitle);
  preview_->setObjectName("previewFailureNotice");
  connect(preview_, &QPushButton::clicked, this, [this] {
    model_.previewFailureNotice();
    changed_();
  });
  rows()->addWidget(preview_, 0, Qt::AlignLeft);
  rows()->addWidget(captionLabel(TriggerSection::previewCaption, PreferencesColours::secondary()));
  // Without this first refresh the rows would show empty labels and unstyled buttons until
  // something changed.
  refresh();
}

TriggerSectionView::RowWidgets TriggerSectionView::addRow(ShortcutRecorder::Target target) {
  // The name prefixes each object name: "hold" gives holdRow, holdShortcut, holdChange and
  // holdCaption.
  const char* name = target == ShortcutRecorder::Target::hold ? "hold" : "toggle";
  RowWidgets widgets{};
  auto* line = new QWidget;
  line->setObjectName(QString(name) + "Row");
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  widgets.label = bodyLabel("");
  layout->addWidget(widgets.label);
  widgets.shortcut = bodyLabel("");
  widgets.shortcut->setObjectName(QString(name) + "Shortcut");
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(13);
  mono.setBold(true);
  widgets.shortcut->setFont(mono);
  layout->addWidget(widgets.shortcut);
  layout->addStretch(1);
  widgets.button = new QPushButton;
  widgets.button->setObjectName(QString(name) + "Change");
  // Keys go to the recorder while it records; a button never takes Space
  // or Return as a click meanwhile.
  widgets.button->setFocusPolicy(Qt::NoFocus);
  // The lambda captures target by value, so each row's button always acts on its own row.
  connect(widgets.button, &QPushButton::clicked, this, [this, target] {
    model_.press(target);
    changed_();
  });
  layout->addWidget(widgets.button);
  rows()->addWidget(line);
  widgets.caption = captionLabel("", PreferencesColours::secondary());
  widgets.caption->setObjectName(QString(name) + "Caption");
  rows()->addWidget(widgets.caption);
  return widgets;
}

void TriggerSectionView::refreshRow(const RowWidgets& widgets, ShortcutRecorder::Target target) {
  const TriggerSection::Row row = model_.row(target);
  setLabelText(widgets.label, row.label);
  setLabelText(widgets.shortcut, row.shortcut);
  // The style sheet is rebuilt on every refresh because the tint depends on whether this row is
  // recording.
  widgets.button->setText(QString::fromStdString(row.button));
  // Red while recording, else the application's accent (light on the dark
  // glass); dark text reads on both.
  const QColor tint = qtColour(row.recording ? PreferencesColours::red() : TolvaneTheme::accent);
  const QColor text = qtColour(TolvaneTheme::background);
  widgets.button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; border-radius: "
                                        "5px; padding: 3px 10px; }")
                                    .arg(text.name(), tint.name()));
  setLabelText(widgets.caption, row.caption);
}

void TriggerSectionView::refresh() {
  refreshRow(hold_, ShortcutRecorder::Target::hold);
  refreshRow(toggle_, ShortcutRecorder::Target::toggle);
  const std::optional<std::string> warning = model_.bareModifierWarning();
  // A warning with no text is hidden, so its empty label takes no room in the column.
  warning_->setVisible(warning.has_value());
  setLabelText(warning_, warning.value_or(""));
  const std::optional<std::string> desktopWarning = model_.desktopShortcutWarning();
  desktopWarning_->setVisible(desktopWarning.has_value());
  setLabelText(desktopWarning_, desktopWarning.value_or(""));
  // The preview button is disabled while the model reports the coordinator busy.
  preview_->setEnabled(model_.previewEnabled());
}

}  // namespace tolvane
