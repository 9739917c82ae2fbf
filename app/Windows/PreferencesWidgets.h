#pragma once
// The building blocks of the preferences form: a section (plain header over
// a rounded group of rows), a row with a label on the leading side and its
// control on the trailing side, captions in the caption font coloured for
// their role, and pickers whose entries carry a tag. Main thread only.

#include "platform/graphics/Color.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

namespace PreferencesColours {
// Captions: the secondary style, and the warning, error and installed colours.
platform::Color secondary();
platform::Color orange();
platform::Color red();
platform::Color green();
}  // namespace PreferencesColours

// A section of the form: the header and the rows' group. Rows are added to rows().
class PreferencesSectionFrame : public QWidget {
public:
  explicit PreferencesSectionFrame(const std::string& header, QWidget* parent = nullptr);
  QVBoxLayout* rows() const { return rows_; }

private:
  QVBoxLayout* rows_;
};

// A caption in the caption font, wrapping, plain text.
QLabel* captionLabel(const std::string& text, const platform::Color& colour);
// A label in the body font.
QLabel* bodyLabel(const std::string& text);
void setLabelColour(QLabel* label, const platform::Color& colour);
void setLabelText(QLabel* label, const std::string& text);

// A text field with a placeholder; setFieldText changes its text only when
// it differs, so the cursor stays where the user left it.
QLineEdit* textField(const std::string& placeholder, const char* name);
void setFieldText(QLineEdit* field, const std::string& text);

// A row holding `label` (may be empty) and `control`, control at the trailing side.
QWidget* formRow(const std::string& label, QWidget* control);

// Replaces the picker's entries when they differ from `titles` (empty titles
// become separators), keeping the signals quiet.
void setPickerEntries(QComboBox* picker, const std::vector<std::string>& titles);
// Selects `index` (or nothing) without emitting a change.
void setPickerIndex(QComboBox* picker, int index);

// A borderless "minus.circle.fill" button in the secondary colour, with
// `help` as its tooltip.
QPushButton* removeButton(const std::string& help);

// Checks or clears the box without emitting a change.
void setBoxChecked(QCheckBox* box, bool on);

// Removes and deletes every item of `layout`.
void clearLayout(QVBoxLayout* layout);

}  // namespace tolvane
