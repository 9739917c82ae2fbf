/*
 * Parses a desktop entry file line by line. Blank lines and "#" comments are skipped, each group
 * header decides whether the keys after it count, and only Type, Name and StartupWMClass inside
 * [Desktop Entry] are kept. The identity is a non-empty StartupWMClass, else the file name without
 * a trailing ".desktop".
 */
#include "app/Windows/DesktopApplicationEntry.h"

#include <fstream>
#include <system_error>

namespace tolvane {
namespace {

// The size is checked before the file is opened, so an entry over 1 MiB is never read.
constexpr std::uintmax_t maxEntryBytes = 1 << 20;

std::string trimmed(const std::string& text) {
  // Carriage returns are trimmed too, so files with CRLF line ends parse; a line of only blanks
  // gives the empty string.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<DesktopApplicationEntry> DesktopApplicationEntry::read(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overloads turn a missing or unreadable file into nothing instead of an
  // exception.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > maxEntryBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;

  bool inMainGroup = false;
  bool sawMainGroup = false;
  std::optional<std::string> type, name, wmClass;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      // Any other group header ends the main group, and a later [Desktop Entry] header starts it
      // again.
      inMainGroup = text == "[Desktop Entry]";
      sawMainGroup = sawMainGroup || inMainGroup;
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimmed(text.substr(0, equals));
    const std::string value = trimmed(text.substr(equals + 1));
    // The first occurrence of a key counts, as the entry format says keys are unique.
    if (key == "Type" && !type) type = value;
    if (key == "Name" && !name) name = value;
    if (key == "StartupWMClass" && !wmClass) wmClass = value;
  }
  // Comparing the optional with "Application" also refuses an entry with no Type key at all.
  if (!sawMainGroup || type != "Application") return std::nullopt;

  DesktopApplicationEntry entry;
  entry.identity = wmClass && !wmClass->empty() ? *wmClass : file.filename().string();
  // Without a class, "editor.desktop" gives "editor"; a name that is only ".desktop" is kept
  // whole, because it must be longer than the suffix.
  if (!(wmClass && !wmClass->empty())) {
    const std::string suffix = ".desktop";
    if (entry.identity.size() > suffix.size() &&
        entry.identity.compare(entry.identity.size() - suffix.size(), suffix.size(), suffix) == 0) {
      entry.identity.erase(entry.identity.size() - suffix.size());
    }
  }
  // An empty identity could match no window, so the entry is refused.
  if (entry.identity.empty()) return std::nullopt;
  entry.name = name && !name->empty() ? *name : entry.identity;
  return entry;
}

}  // namespace tolvane
