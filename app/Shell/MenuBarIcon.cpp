/*
 * Loads the tray icon from the resources folder and tints it; if that fails, falls back to a theme
 * icon, then to a transparent square.
 */
#include "app/Shell/MenuBarIcon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace tolvane {

namespace {

constexpr int iconSide = 16;

}  // namespace

QIcon menuBarIcon(const std::filesystem::path& resources) {
  QImage image(QString::fromStdString((resources / menuBarIconFileName).string()));
  if (!image.isNull()) {
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&tinted);
    // SourceIn keeps each pixel's alpha but takes the fill colour, so the template's shape is
    // drawn in the palette's text colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), QApplication::palette().color(QPalette::WindowText));
    painter.end();
    QIcon icon(QPixmap::fromImage(tinted));
    // Marks the icon as a mask, which is the flag Qt provides for icons drawn as a shape in one
    // colour.
    icon.setIsMask(true);
    return icon;
  }
  QIcon themed = QIcon::fromTheme("audio-input-microphone");
  if (!themed.isNull()) return themed;
  QPixmap empty(iconSide, iconSide);
  empty.fill(Qt::transparent);
  return QIcon(empty);
}

}  // namespace tolvane
