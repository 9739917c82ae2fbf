/*
 * Builds one fixed palette for widgets on the dark glass, giving the Active, Inactive and Disabled
 * groups the same colours except where a disabled control differs (dimmed text, a darker button, a
 * grey selection); backingDensity reads its label and link colours to size the glass fill.
 */
#include "TolvaneKit/Glass/GlassPalette.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"

namespace tolvane::kit {

namespace {

// Keeps red, green and blue and drops the alpha (fromRgbF's alpha defaults to 1), so Window and
// the link roles come out opaque.
QColor opaque(const platform::Color& colour) {
  return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                          static_cast<float>(colour.blue));
}

}  // namespace

QPalette TolvaneGlass::palette() {
  const QColor text(Qt::white);
  // Alpha 150 of 255, about 0.59, is below the 0.8 at which backingDensity counts a colour as
  // dimmed, so disabled labels owe 3:1 rather than 4.5:1.
  const QColor dimText(255, 255, 255, 150);
  const QColor field(30, 30, 36);
  const QColor button(58, 58, 64);
  // A selection's fill: deep enough for white text on it.
  const QColor selection(22, 94, 190);
  QPalette made;
  // Inactive gets the Active colours, so a window that loses focus keeps its look.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    made.setColor(group, QPalette::Window, opaque(Dizuruvi::void_));
    made.setColor(group, QPalette::WindowText, disabled ? dimText : text);
    made.setColor(group, QPalette::Base, field);
    made.setColor(group, QPalette::AlternateBase, QColor(38, 38, 45));
    made.setColor(group, QPalette::Text, disabled ? dimText : text);
    made.setColor(group, QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    made.setColor(group, QPalette::Button, disabled ? QColor(44, 44, 50) : button);
    made.setColor(group, QPalette::ButtonText, disabled ? dimText : text);
    made.setColor(group, QPalette::BrightText, text);
    made.setColor(group, QPalette::Light, QColor(96, 96, 104));
    made.setColor(group, QPalette::Midlight, QColor(74, 74, 82));
    made.setColor(group, QPalette::Mid, QColor(44, 44, 50));
    made.setColor(group, QPalette::Dark, QColor(20, 20, 24));
    made.setColor(group, QPalette::Shadow, Qt::black);
    made.setColor(group, QPalette::Highlight, disabled ? QColor(60, 60, 66) : selection);
    made.setColor(group, QPalette::HighlightedText, disabled ? dimText : text);
    made.setColor(group, QPalette::Link, opaque(Dizuruvi::accent));
    made.setColor(group, QPalette::LinkVisited, opaque(Dizuruvi::accentSecondary));
    made.setColor(group, QPalette::ToolTipBase, field);
    made.setColor(group, QPalette::ToolTipText, text);
  }
  return made;
}

}  // namespace tolvane::kit
