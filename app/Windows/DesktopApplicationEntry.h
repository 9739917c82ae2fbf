#pragma once
// An application as its desktop entry (a ".desktop" file, as installed in
// /usr/share/applications) names it: the identity the workspace reports for
// its windows, which is the entry's StartupWMClass (the class of WM_CLASS),
// else the file's name without ".desktop", and the name the entry gives it
// (the unlocalized Name=).

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

struct DesktopApplicationEntry {
  std::string identity;
  std::string name;

  bool operator==(const DesktopApplicationEntry&) const = default;

  // Reads the entry at `file`; nothing when the file cannot be read, has no
  // [Desktop Entry] group or is not of Type=Application. A missing Name=
  // names the application by its identity. Files over 1 MiB are refused.
  static std::optional<DesktopApplicationEntry> read(const std::filesystem::path& file);
};

}  // namespace tolvane
