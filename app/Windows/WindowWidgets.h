#pragma once
// Small widgets the windows share: labels set in the application's font at a
// size in points with a colour, labels of bold runs, and a widget that draws
// a display list (symbols, circles) with the platform renderer.
// Main thread only.

#include "app/Windows/InlineBold.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DisplayList.h"
#include "platform/graphics/Font.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The colour a drawing's label-coloured paint takes in the windows: their
// glass is dark, so the ink is light.
platform::Color windowInk(double alpha = 1);

// The faintest the windows draw their ink for text: dimmed text still reads
// at 3:1 on their glass, over any desktop.
inline constexpr double dimInkOpacity = 0.6;

// A label showing `text` as plain text.
QLabel* plainLabel(const std::string& text, const platform::Font& font, const platform::Color& colour);
// A label showing `runs` with the bold ones in bold; the text stays literal.
QLabel* runsLabel(const std::vector<TextRun>& runs, const platform::Font& font, const platform::Color& colour);
// A column without margins, `spacing` points between its items.
QVBoxLayout* column(int spacing);
QFont windowFont(const platform::Font& font, bool rounded = false);
QColor qtColour(const platform::Color& colour);

// Draws what `draw` returns for its current size, every time it paints.
class DrawnView final : public QWidget {
public:
  using Drawing = std::function<platform::DisplayList(platform::Size)>;
  DrawnView(platform::Size size, Drawing draw, QWidget* parent = nullptr);
  void setDrawing(Drawing draw);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Drawing draw_;
};

}  // namespace tolvane
