/*
 * Builds the Dictionary section's widgets once and redraws them from the DictionarySection model
 * in refresh. Typing goes straight into the model and updates the Add button. Adding or removing a
 * term changes the settings through the model and then calls `changed_`, the owner's callback. The
 * term rows are rebuilt only when the terms, their order or their not-sent marks differ from what
 * is shown.
 */
#include "app/Windows/DictionarySectionView.h"

#include "app/Windows/DictionarySection.h"
#include "app/Windows/WindowWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

DictionarySectionView::DictionarySectionView(DictionarySection& model, std::function<void()> changed)
    : PreferencesSectionFrame(DictionarySection::header), model_(model), changed_(std::move(changed)) {
  // The field and the Add button share one row; the field's stretch factor of 1 gives it the spare
  // width.
  auto* addRow = new QWidget;
  auto* addLayout = new QHBoxLayout(addRow);
  addLayout->setContentsMargins(0, 0, 0, 0);
  addLayout->setSpacing(8);
  field_ = textField(DictionarySection::placeholder, "newTerm");
  // textEdited fires only for the user's edits, not for setText, so refresh writing the field does
  // not feed back into the model.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setNewTerm(text.toStdString());
    add_->setEnabled(model_.addEnabled());
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] { add(); });
  addLayout->addWidget(field_, 1);
  add_ = new QPushButton(DictionarySection::addTitle);
  add_->setObjectName("addTerm");
  connect(add_, &QPushButton::clicked, this, [this] { add(); });
  addLayout->addWidget(add_);
  rows()->addWidget(addRow);
  termRows_ = new QVBoxLayout;
  termRows_->setSpacing(6);
  rows()->addLayout(termRows_);
  emptyText_ = captionLabel(DictionarySection::emptyText, PreferencesColours::secondary());
  emptyText_->setObjectName("noTerms");
  rows()->addWidget(emptyText_);
  // The notice starts empty; refresh fills it in and decides whether it is shown.
  droppedNotice_ = captionLabel("", PreferencesColours::orange());
  droppedNotice_->setObjectName("droppedNotice");
  rows()->addWidget(droppedNotice_);
  rows()->addWidget(captionLabel(DictionarySection::footer, PreferencesColours::secondary()));
  // The widgets show the model's state from the start, with no wait for the first change.
  refresh();
}

void DictionarySectionView::add() {
  // The field is read again here, so the term added is exactly the text on screen.
  model_.setNewTerm(field_->text().toStdString());
  model_.add();
  changed_();
}

void DictionarySectionView::refresh() {
  setFieldText(field_, model_.newTerm());
  add_->setEnabled(model_.addEnabled());
  const std::vector<DictionarySection::Row> termRows = model_.rows();
  std::vector<std::string> keys;
  // Each key joins the term and its flag with a line break, so "Kubernetes" marked not sent gives
  // "Kubernetes\n1" and a change to the flag alone also rebuilds the rows.
  for (const auto& row : termRows) keys.push_back(row.term + (row.notSent ? "\n1" : "\n0"));
  if (keys != shownRows_) {
    shownRows_ = keys;
    // When the keys match, the existing row widgets stay, so a refresh that only changes the
    // notice rebuilds nothing.
    clearLayout(termRows_);
    for (const DictionarySection::Row& row : termRows) {
      auto* line = new QWidget;
      line->setObjectName(QString::fromStdString("term " + row.term));
      auto* layout = new QHBoxLayout(line);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(8);
      QLabel* term = bodyLabel(row.term);
      term->setWordWrap(true);
      layout->addWidget(term);
      if (row.notSent) {
        QLabel* notSent = plainLabel(DictionarySection::notSentText, {10}, PreferencesColours::orange());
        notSent->setObjectName("notSent");
        layout->addWidget(notSent);
      }
      layout->addStretch(1);
      QPushButton* remove = removeButton(row.removeHelp);
      // The term is captured by value, so each button removes its own term even after the list
      // changes.
      connect(remove, &QPushButton::clicked, this, [this, term = row.term] {
        model_.remove(term);
        changed_();
      });
      layout->addWidget(remove);
      termRows_->addWidget(line);
    }
  }
  // The empty text and the notice are updated on every refresh, whether or not the rows were
  // rebuilt.
  emptyText_->setVisible(model_.showsEmptyText());
  const std::optional<std::string> notice = model_.droppedNotice();
  droppedNotice_->setVisible(notice.has_value());
  // The label is emptied when there is no notice, so no stale text remains while it is hidden.
  setLabelText(droppedNotice_, notice.value_or(""));
}

}  // namespace tolvane
