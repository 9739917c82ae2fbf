#pragma once
// Puts the kit's two commands into any menu: "Check for Updates…" (the
// shared updater's check; nothing before it was started) and "The Tolvane
// Line…" (the catalog window, 420 × 360, in one window host shared by every
// menu given the items). Main thread only; needs the QApplication.

class QMenu;

namespace platform {
class Appearance;
class Workspace;
}  // namespace platform

namespace tolvane::kit {

class TolvaneCatalog;

// What the catalog window stands on; every reference outlives the process's menus.
struct TolvaneLineServices {
  TolvaneCatalog& catalog;
  platform::Workspace& workspace;
  platform::Appearance& appearance;
};

namespace TolvaneUpdatesMenu {

inline constexpr const char* checkForUpdatesTitle = "Check for Updates…";
inline constexpr const char* tolvaneLineTitle = "The Tolvane Line…";

// Appends the two items after the menu's existing items.
void addItems(QMenu& menu, TolvaneLineServices services);

}  // namespace TolvaneUpdatesMenu

}  // namespace tolvane::kit
