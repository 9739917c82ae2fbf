/*
 * Checks DesktopApplicationEntry::read on desktop entry files written to a temporary folder. Only
 * the [Desktop Entry] group counts. Its StartupWMClass gives the identity, or else the file name
 * without ".desktop" does. Its Name gives the display name, or else that file-name identity does.
 * A Type other than Application, a file not ending in .desktop, an empty file, a missing path and
 * a folder all read as nullopt.
 */
#include "app/Windows/DesktopApplicationEntry.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvane::test {
namespace {

std::filesystem::path write(const TemporaryFolder& folder, const std::string& name, const std::string& text) {
  const std::filesystem::path file = folder / name;
  // Binary mode writes "\r\n" unchanged, so the CRLF case reaches the reader as written.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

TEST(DesktopApplicationEntry, IdentityIsTheWindowClassElseTheFileNameAndTheNameIsName) {
  TemporaryFolder folder;
  struct Case {
    std::string file;
    std::string text;
    std::optional<DesktopApplicationEntry> entry;
  };
  // Name[de] is ignored, and a leading comment line, CRLF endings and spaces around "=" are all
  // accepted.
  const Case table[] = {
      {"org.mozilla.firefox.desktop",
       "[Desktop Entry]\nName=Firefox\nName[de]=Feuerfuchs\nType=Application\nStartupWMClass=firefox\n",
       DesktopApplicationEntry{"firefox", "Firefox"}},
      {"org.gnome.TextEditor.desktop", "# comment\n[Desktop Entry]\r\nType = Application\r\nName=Text Editor\r\n",
       DesktopApplicationEntry{"org.gnome.TextEditor", "Text Editor"}},
      // Keys of other groups (the actions) never stand for the application's.
      {"mail.desktop",
       "[Desktop Entry]\nType=Application\nName=Mail\n[Desktop Action compose]\nName=Compose\nStartupWMClass=x\n",
       DesktopApplicationEntry{"mail", "Mail"}},
      {"nameless.desktop", "[Desktop Entry]\nType=Application\n", DesktopApplicationEntry{"nameless", "nameless"}},
      {"link.desktop", "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://example.org\n", std::nullopt},
      {"notes.txt", "Name=Notes\nType=Application\n", std::nullopt},
      {"empty.desktop", "", std::nullopt},
  };
  for (const Case& c : table) {
    EXPECT_EQ(DesktopApplicationEntry::read(write(folder, c.file, c.text)), c.entry) << c.file;
  }
  EXPECT_EQ(DesktopApplicationEntry::read(folder / "missing.desktop"), std::nullopt);
  EXPECT_EQ(DesktopApplicationEntry::read(folder.path()), std::nullopt) << "a folder is no entry";
}

}  // namespace
}  // namespace tolvane::test
