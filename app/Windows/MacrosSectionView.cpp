/*
 * Builds the Macros section from MacrosSection and rebuilds the macro rows only when their content
 * changes. Typing updates the model's draft fields and the Add button's state. Both the Add button
 * and Return in the expansion field go through commit(), which hands the texts to the model and
 * then calls changed_. refresh() copies the drafts back into the fields and redraws the list from
 * the model's rows.
 */
#include "app/Windows/MacrosSectionView.h"

#include "app/Windows/MacrosSection.h"
#include "app/Windows/WindowWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

MacrosSectionView::MacrosSectionView(MacrosSection& model, std::function<void()> changed)
    : PreferencesSectionFrame(MacrosSection::header), model_(model), changed_(std::move(changed)) {
  auto* inputs = new QWidget;
  auto* inputLayout = new QVBoxLayout(inputs);
  inputLayout->setContentsMargins(0, 0, 0, 0);
  inputLayout->setSpacing(6);
  trigger_ = textField(MacrosSection::triggerPlaceholder, "newMacroTrigger");
  // textEdited fires only for the user's typing, not for setFieldText in refresh, so the draft is
  // not written back in a loop.
  connect(trigger_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setNewTrigger(text.toStdString());
    add_->setEnabled(model_.addEnabled());
  });
  inputLayout->addWidget(trigger_);
  expansion_ = textField(MacrosSection::expansionPlaceholder, "newMacroExpansion");
  connect(expansion_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setNewExpansion(text.toStdString());
    add_->setEnabled(model_.addEnabled());
  });
  connect(expansion_, &QLineEdit::returnPressed, this, [this] { commit(); });
  inputLayout->addWidget(expansion_);
  add_ = new QPushButton(MacrosSection::addTitle);
  add_->setObjectName("addMacro");
  connect(add_, &QPushButton::clicked, this, [this] { commit(); });
  inputLayout->addWidget(add_, 0, Qt::AlignLeft);
  rows()->addWidget(inputs);
  macroRows_ = new QVBoxLayout;
  macroRows_->setSpacing(6);
  rows()->addLayout(macroRows_);
  emptyText_ = captionLabel(MacrosSection::emptyText, PreferencesColours::secondary());
  emptyText_->setObjectName("noMacros");
  rows()->addWidget(emptyText_);
  rows()->addWidget(captionLabel(MacrosSection::footer, PreferencesColours::secondary()));
  refresh();
}

void MacrosSectionView::commit() {
  // Reads both fields afresh so that the model commits exactly what they hold at this moment.
  model_.setNewTrigger(trigger_->text().toStdString());
  model_.setNewExpansion(expansion_->text().toStdString());
  model_.commitNewMacro();
  changed_();
}

void MacrosSectionView::refresh() {
  setFieldText(trigger_, model_.newTrigger());
  setFieldText(expansion_, model_.newExpansion());
  add_->setEnabled(model_.addEnabled());
  const std::vector<MacrosSection::Row> macroRows = model_.rows();
  std::vector<std::string> keys;
  // A row's key joins the macro id, its title and its expansion. Any change to a macro, or to the
  // order of the macros, gives a different key list.
  for (const auto& row : macroRows) keys.push_back(row.macro.id + row.title + '\n' + row.expansion);
  // When the keys are unchanged, the existing row widgets stay in place, so a refresh caused by
  // typing does not rebuild them.
  if (keys != shownRows_) {
    shownRows_ = keys;
    clearLayout(macroRows_);
    for (const MacrosSection::Row& row : macroRows) {
      auto* line = new QWidget;
      line->setObjectName("macro");
      auto* layout = new QHBoxLayout(line);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(8);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      QLabel* title = bodyLabel(row.title);
      title->setWordWrap(true);
      texts->addWidget(title);
      QLabel* expansion = plainLabel(row.expansion, {11}, PreferencesColours::secondary());
      expansion->setObjectName("expansion");
      // One line: a long expansion is cut, not wrapped.
      expansion->setWordWrap(false);
      // An Ignored horizontal size policy with a minimum width of 1 lets the label shrink below
      // its text, so a long expansion is clipped instead of widening the section.
      expansion->setMinimumWidth(1);
      expansion->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      texts->addWidget(expansion);
      layout->addLayout(texts, 1);
      QPushButton* remove = removeButton(MacrosSection::removeHelp);
      // The macro is captured by value, so the button still names its own macro after macroRows
      // goes out of scope.
      connect(remove, &QPushButton::clicked, this, [this, macro = row.macro] {
        model_.remove(macro);
        changed_();
      });
      layout->addWidget(remove);
      macroRows_->addWidget(line);
    }
  }
  // The empty-list text depends on the model alone and is updated even when the rows are left as
  // they are.
  emptyText_->setVisible(model_.showsEmptyText());
}

}  // namespace tolvane
