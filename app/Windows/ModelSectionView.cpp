/*
 * Builds the Model section's widgets once and keeps them in step with a ModelSection through
 * refresh(). Each user action calls into the ModelSection and then runs changed_. These actions
 * are picking a model or a language, the turbo button and the download button. refresh() reads the
 * section's model, card, language and status, then sets picker indices, label texts, visibility
 * and colours. Both pickers are filled in the order of ModelSection::models() and languages(), so
 * a picker's index is also an index into that list.
 */
#include "app/Windows/ModelSectionView.h"

#include "app/Windows/ModelSection.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvane {

using platform::Color;
using Weight = platform::Font::Weight;

namespace {

// The card's rounded backing: the primary colour at 0.04 with a 1-point
// stroke at 0.08.
class CardBox final : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.04f));
    // The rectangle is inset by half a pixel so the 1-pixel stroke falls on whole pixels and is
    // not clipped at the widget's edges. The fill and stroke are white at 4% and 8% alpha, with an
    // 8-point corner radius.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

QWidget* symbol(const std::string& name, const Color& colour) {
  // The lambda captures the symbol name and colour by value, so the drawing does not depend on the
  // caller's strings after this returns. It draws into whatever size the view has, starting at
  // 14×14.
  return new DrawnView({14, 14}, [name, colour](platform::Size size) {
    return windowSymbol(name, {0, 0, size.width, size.height}, colour);
  });
}

// An icon beside a column of content.
QWidget* labelled(QWidget* icon, QLayout* content) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // The icon is top-aligned so it stays beside the first line when the text next to it wraps. The
  // content's stretch of 1 gives it all remaining width.
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addLayout(content, 1);
  return row;
}

}  // namespace

ModelSectionView::ModelSectionView(ModelSection& model, std::function<void()> changed)
    : PreferencesSectionFrame(ModelSection::header), model_(model), changed_(std::move(changed)) {
  modelPicker_ = new QComboBox;
  modelPicker_->setObjectName("modelPicker");
  std::vector<std::string> titles;
  // Titles are collected in models() order, which the activated handler and refresh() both rely on
  // to map indices.
  for (const TranscriptionModel entry : ModelSection::models()) titles.emplace_back(entry.displayName());
  setPickerEntries(modelPicker_, titles);
  // QComboBox::activated fires only on a user choice, not when refresh() sets the index, so
  // refreshing cannot loop back into selectModel.
  connect(modelPicker_, &QComboBox::activated, this, [this](int index) {
    model_.selectModel(ModelSection::models()[static_cast<std::size_t>(index)]);
    changed_();
  });
  // The models' titles are long ("Parakeet — fastest, most accurate
  // (recommended)"): the picker takes the whole width under its label.
  rows()->addWidget(bodyLabel(ModelSection::modelLabel));
  rows()->addWidget(modelPicker_);

  auto* card = new CardBox;
  card->setObjectName("modelCoverageCard");
  auto* cardRows = new QVBoxLayout(card);
  cardRows->setContentsMargins(10, 10, 10, 10);
  cardRows->setSpacing(8);
  // Starts empty; refresh() at the end of the constructor fills this and the other card labels.
  latency_ = plainLabel("", {12, Weight::medium}, Color::white());
  latency_->setWordWrap(true);
  auto* latencyColumn = column(0);
  latencyColumn->addWidget(latency_);
  cardRows->addWidget(labelled(symbol("bolt.fill", PreferencesColours::secondary()), latencyColumn));
  coverage_ = plainLabel("", {12}, Color::white());
  coverage_->setWordWrap(true);
  auto* coverageColumn = column(0);
  coverageColumn->addWidget(coverage_);
  cardRows->addWidget(labelled(symbol("globe", PreferencesColours::secondary()), coverageColumn));

  scriptWarning_ = new QWidget;
  scriptWarning_->setObjectName("scriptWarning");
  auto* warningLayout = new QVBoxLayout(scriptWarning_);
  warningLayout->setContentsMargins(0, 2, 0, 0);
  warningLayout->setSpacing(6);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  // The line colour is white at alpha 40 of 255.
  divider->setStyleSheet("color: rgba(255,255,255,40);");
  warningLayout->addWidget(divider);
  auto* warningColumn = column(6);
  warningColumn->addWidget(plainLabel(ModelSection::scriptWarningTitle, {12, Weight::medium}, Color::white()));
  warningColumn->addWidget(captionLabel(ModelSection::scriptWarningText, PreferencesColours::secondary()));
  auto* useTurbo = new QPushButton(ModelSection::useTurboTitle);
  useTurbo->setObjectName("useTurbo");
  useTurbo->setFont(windowFont({11}));
  connect(useTurbo, &QPushButton::clicked, this, [this] {
    // Selects the turbo model directly, whatever the picker shows; the picker catches up on the
    // next refresh().
    model_.selectModel(TranscriptionModel::largeV3Turbo);
    changed_();
  });
  warningColumn->addWidget(useTurbo, 0, Qt::AlignLeft);
  warningLayout->addWidget(labelled(symbol("exclamationmark.triangle.fill", PreferencesColours::orange()),
                                    warningColumn));
  // The warning block sits inside the card, and refresh() shows or hides it from
  // card.showsScriptWarning.
  cardRows->addWidget(scriptWarning_);

  dictionaryNoteText_ = captionLabel("", PreferencesColours::secondary());
  auto* noteColumn = column(0);
  noteColumn->addWidget(dictionaryNoteText_);
  dictionaryNote_ = labelled(symbol("character.book.closed", PreferencesColours::orange()), noteColumn);
  dictionaryNote_->setObjectName("dictionaryNote");
  cardRows->addWidget(dictionaryNote_);

  auto* status = new QWidget;
  status->setObjectName("modelStatusRow");
  auto* statusLayout = new QVBoxLayout(status);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->setSpacing(4);
  progress_ = new QProgressBar;
  // A range of 0–1000 lets a fractional progress be shown in thousandths without the bar's integer
  // steps showing.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(6);
  statusLayout->addWidget(progress_);
  auto* captionRow = new QHBoxLayout;
  captionRow->setSpacing(8);
  statusCaption_ = captionLabel("", PreferencesColours::secondary());
  statusCaption_->setObjectName("statusCaption");
  captionRow->addWidget(statusCaption_, 1);
  download_ = new QPushButton;
  download_->setObjectName("download");
  connect(download_, &QPushButton::clicked, this, [this] {
    // Downloads whichever model is active in the ModelSection, not the picker's current text.
    model_.downloadActiveModel();
    changed_();
  });
  captionRow->addWidget(download_);
  statusLayout->addLayout(captionRow);
  cardRows->addWidget(status);
  rows()->addWidget(card);

  languagePicker_ = new QComboBox;
  languagePicker_->setObjectName("languagePicker");
  std::vector<std::string> languages;
  for (const TranscriptionLanguage language : ModelSection::languages()) languages.emplace_back(language.displayName());
  setPickerEntries(languagePicker_, languages);
  connect(languagePicker_, &QComboBox::activated, this, [this](int index) {
    model_.selectLanguage(ModelSection::languages()[static_cast<std::size_t>(index)]);
    changed_();
  });
  rows()->addWidget(formRow(ModelSection::languageLabel, languagePicker_));
  languageNote_ = captionLabel("", PreferencesColours::secondary());
  languageNote_->setObjectName("languageNote");
  rows()->addWidget(languageNote_);
  // Fills every widget from the model's current state before the view is first shown.
  refresh();
}

void ModelSectionView::refresh() {
  const auto& models = ModelSection::models();
  for (std::size_t index = 0; index < models.size(); ++index) {
    // If no entry equals the current model, the picker keeps its previous index.
    if (models[index] == model_.model()) setPickerIndex(modelPicker_, static_cast<int>(index));
  }
  const ModelSection::Card card = model_.card();
  setLabelText(latency_, card.latency);
  setLabelText(coverage_, card.coverage);
  scriptWarning_->setVisible(card.showsScriptWarning);
  dictionaryNote_->setVisible(card.dictionaryNote.has_value());
  // The text is cleared to empty when there is no note, so a hidden label keeps no stale text.
  setLabelText(dictionaryNoteText_, card.dictionaryNote.value_or(""));

  const auto& languages = ModelSection::languages();
  for (std::size_t index = 0; index < languages.size(); ++index) {
    if (languages[index] == model_.language()) setPickerIndex(languagePicker_, static_cast<int>(index));
  }
  // The index is still set while the picker is disabled, so it shows the model's language.
  languagePicker_->setEnabled(model_.languageEnabled());
  setLabelText(languageNote_, model_.languageNote());

  const ModelSection::Status status = model_.status();
  progress_->setVisible(status.kind == ModelSection::Status::Kind::downloading);
  // For example, progress 0.4567 gives lround(456.7) = 457. The value is set even while the bar is
  // hidden.
  progress_->setValue(static_cast<int>(std::lround(status.progress * 1000)));
  setLabelText(statusCaption_, status.caption);
  // The caption is green when installed, orange when missing, and secondary in every other state,
  // including while downloading.
  setLabelColour(statusCaption_, status.kind == ModelSection::Status::Kind::installed ? PreferencesColours::green()
                                 : status.kind == ModelSection::Status::Kind::missing ? PreferencesColours::orange()
                                                                                      : PreferencesColours::secondary());
  download_->setVisible(status.button.has_value());
  // The text is set to empty when the status offers no button, matching the hidden state.
  download_->setText(QString::fromStdString(status.button.value_or("")));
}

}  // namespace tolvane
