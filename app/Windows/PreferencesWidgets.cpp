/*
 * Builds the preferences form's pieces and the helpers the sections use to bring them up to date.
 * A section frame puts a header label over a GroupBox that paints its own rounded panel, and the
 * rows go into the group's layout. The picker and check-box setters compare first and block
 * signals while they write, so a refresh driven by the settings does not come back as a user edit.
 * The label and field setters also compare first but do not block signals. The colours, fonts and
 * symbols come from the shared window helpers.
 */
#include "app/Windows/PreferencesWidgets.h"

#include "app/Windows/SystemColors.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolvane {

using platform::Color;

namespace PreferencesColours {
Color secondary() { return Color::white(0.55); }
Color orange() { return SystemColors::orange; }
// Red text on the dark glass at the system red's brightness falls short of
// 4.5:1; the red of increased contrast reads.
Color red() { return Color::rgb(1.0, 0.41, 0.38); }
Color green() { return SystemColors::green; }
}  // namespace PreferencesColours

namespace {

// The rounded group behind a section's rows.
class GroupBox final : public QWidget {
public:
  GroupBox() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.setBrush(QColor(255, 255, 255, 14));
    // The rectangle is inset by half a pixel so the one-pixel outline falls on whole pixels
    // instead of straddling the widget's edge; both corner radii are 8.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

// A borderless button that draws one symbol.
class SymbolButton final : public QPushButton {
public:
  SymbolButton(std::string symbol, platform::Color colour) : symbol_(std::move(symbol)), colour_(colour) {
    setFlat(true);
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("QPushButton { border: none; background: transparent; }");
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The symbol is drawn in the button's rectangle inset by one point on each side, so an 18 by
    // 18 button draws it in 16 by 16 at (1, 1).
    platform::QPainterRenderer(windowInk())
        .render(windowSymbol(symbol_, {1, 1, width() - 2.0, height() - 2.0}, colour_), painter);
  }

private:
  std::string symbol_;
  platform::Color colour_;
};

}  // namespace

PreferencesSectionFrame::PreferencesSectionFrame(const std::string& header, QWidget* parent) : QWidget(parent) {
  // Each section gets a name built from its header, so the frame for "Engine" is found as "section
  // Engine".
  setObjectName(QString::fromStdString("section " + header));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  QLabel* title = plainLabel(header, {13, platform::Font::Weight::semibold}, Color::white(0.85));
  title->setObjectName("header");
  title->setContentsMargins(4, 0, 0, 0);
  layout->addWidget(title);
  auto* group = new GroupBox;
  // The rows layout belongs to the group, so rows that callers add land inside the rounded panel,
  // 12 points in from the sides and 10 from the top and bottom.
  rows_ = new QVBoxLayout(group);
  rows_->setContentsMargins(12, 10, 12, 10);
  rows_->setSpacing(8);
  layout->addWidget(group);
}

QLabel* captionLabel(const std::string& text, const Color& colour) {
  QLabel* label = plainLabel(text, {11}, colour);
  label->setWordWrap(true);
  return label;
}

QLabel* bodyLabel(const std::string& text) { return plainLabel(text, {13}, Color::white()); }

void setLabelColour(QLabel* label, const Color& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, qtColour(colour));
  label->setPalette(palette);
}

void setLabelText(QLabel* label, const std::string& text) {
  const QString made = QString::fromStdString(text);
  // The label is only touched when the text really changes, so a refresh with the same text leaves
  // it as it is.
  if (label->text() != made) label->setText(made);
}

QLineEdit* textField(const std::string& placeholder, const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setPlaceholderText(QString::fromStdString(placeholder));
  return edit;
}

void setFieldText(QLineEdit* field, const std::string& text) {
  const QString made = QString::fromStdString(text);
  // QLineEdit::setText also emits textChanged and moves the cursor, so an unchanged text is never
  // written back; a changed one still emits, because no signals are blocked here.
  if (field->text() != made) field->setText(made);
}

QWidget* formRow(const std::string& label, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // With no label, a stretch takes its place so the control still sits at the trailing edge.
  if (!label.empty()) {
    QLabel* text = bodyLabel(label);
    text->setWordWrap(true);
    // Stretch factor 1 gives the label the spare width to wrap in, while the control keeps its own
    // size.
    layout->addWidget(text, 1);
  } else {
    layout->addStretch(1);
  }
  layout->addWidget(control);
  return row;
}

void setPickerEntries(QComboBox* picker, const std::vector<std::string>& titles) {
  // A separator's item text is empty, so it matches an empty title, and a list equal to `titles`
  // (separators included) is left alone along with its selection.
  bool same = picker->count() == static_cast<int>(titles.size());
  for (int index = 0; same && index < picker->count(); ++index) {
    same = picker->itemText(index).toStdString() == titles[static_cast<std::size_t>(index)];
  }
  if (same) return;
  // While blocked, clearing and adding entries emit no index changes; callers set the selection
  // afterwards with setPickerIndex.
  const QSignalBlocker quiet(picker);
  picker->clear();
  for (const std::string& title : titles) {
    if (title.empty()) {
      picker->insertSeparator(picker->count());
    } else {
      picker->addItem(QString::fromStdString(title));
    }
  }
}

void setPickerIndex(QComboBox* picker, int index) {
  if (picker->currentIndex() == index) return;
  const QSignalBlocker quiet(picker);
  picker->setCurrentIndex(index);
}

QPushButton* removeButton(const std::string& help) {
  auto* button = new SymbolButton("minus.circle.fill", PreferencesColours::secondary());
  button->setToolTip(QString::fromStdString(help));
  button->setAccessibleName(QString::fromStdString(help));
  return button;
}

void setBoxChecked(QCheckBox* box, bool on) {
  const QSignalBlocker quiet(box);
  box->setChecked(on);
}

void clearLayout(QVBoxLayout* layout) {
  // takeAt(0) returns null once the layout is empty, which ends the loop. Widgets are hidden at
  // once but deleted later, so a widget whose own signal led to the clear is not destroyed while
  // its handler is still running.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace tolvane
