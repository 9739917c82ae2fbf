#pragma once
// The tray's icon: the waveform "MenuBarIcon.png" of the resources folder, a
// template whose shape is its alpha, drawn at 16 × 16 in the palette's text
// colour (a desktop's tray does not tint templates as a menu bar would). When
// the resource is missing or unreadable: the desktop theme's microphone, so
// the icon can still be found, else an empty 16 × 16 image.
// Main thread, after the QApplication exists.

#include <QIcon>

#include <filesystem>

namespace tolvane {

inline constexpr const char* menuBarIconFileName = "MenuBarIcon.png";

QIcon menuBarIcon(const std::filesystem::path& resources);

}  // namespace tolvane
