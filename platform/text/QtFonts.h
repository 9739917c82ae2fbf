#pragma once
// The one place that turns our `Font` into Qt's: a rounded family when the
// desktop has one, else DejaVu Sans (installed with the application's
// dependencies). Sizes are in points, which here are device-independent
// pixels, so the point size Qt is given depends on the device's logical DPI.
// Needs a Qt GUI application. Main thread only.

#include "platform/graphics/Font.h"

#include <QFont>
#include <QString>

namespace platform {

// The family every text of the application is set in.
QString textFontFamily();

QFont qtFont(const Font& font, double logicalDpi);

}  // namespace platform
