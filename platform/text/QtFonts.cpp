/*
 * Maps the platform's Font onto a QFont. The family is chosen once, as the first installed rounded
 * family from a fixed list, with DejaVu Sans as the fallback. The point size is rescaled by the
 * logical DPI, and each weight maps to a Qt weight.
 */
#include "platform/text/QtFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <array>

namespace platform {

QString textFontFamily() {
  // Computed once per process, so fonts installed later are not seen.
  static const QString family = [] {
    // Rounded families from the distribution's font packages, in order of preference.
    constexpr std::array<const char*, 4> rounded = {"M PLUS Rounded 1c", "Nunito", "Varela Round", "Comfortaa"};
    const QStringList installed = QFontDatabase::families();
    for (const char* name : rounded) {
      if (installed.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
    }
    return QStringLiteral("DejaVu Sans");
  }();
  return family;
}

QFont qtFont(const Font& font, double logicalDpi) {
  QFont result(textFontFamily());
  const double dpi = logicalDpi > 0 ? logicalDpi : 72;
  // Scaled by 72/dpi: 12 points at 96 dpi become 9. The size is clamped to at least 0.1, and a
  // non-positive dpi falls back to 72, which leaves the size unscaled.
  result.setPointSizeF(std::max(font.pointSize, 0.1) * 72.0 / dpi);
  switch (font.weight) {
    case Font::Weight::regular:
      result.setWeight(QFont::Normal);
      break;
    case Font::Weight::medium:
      result.setWeight(QFont::Medium);
      break;
    case Font::Weight::semibold:
      result.setWeight(QFont::DemiBold);
      break;
    case Font::Weight::bold:
      result.setWeight(QFont::Bold);
      break;
  }
  result.setHintingPreference(QFont::PreferNoHinting);
  return result;
}

}  // namespace platform
