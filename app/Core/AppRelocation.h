#pragma once
// The relocation guard, run first at start-up. Permissions granted to a
// translocated copy of the application are not remembered, so the trigger
// keys could never work; when translocated, the guard explains this and
// offers to put the application into the applications folder and reopen it
// from there, else it quits. Every path that shows an alert ends by
// terminating the running copy.
//
// Putting the application in place never loses a working copy: the new copy
// is made under a hidden temporary name beside its destination and only then
// swapped in, and an older copy is removed only after the swap. The copy
// keeps the system's quarantine mark of downloaded code, and the reopening is
// started directly with an argument vector, never through a shell.
//
// Main thread only; the alerts are modal.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
class Relocation;
}

namespace tolvane {

struct RelocationAlert {
  enum class Style { critical, warning };
  Style style = Style::critical;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;  // in order; the first is the default

  bool operator==(const RelocationAlert&) const = default;
};

// What the guard needs of the application's user interface.
class RelocationHost {
public:
  virtual ~RelocationHost() = default;
  // Brings the application to the front, runs the alert modally and returns
  // the index of the chosen button (any other value: none was chosen).
  virtual std::size_t runModal(const RelocationAlert& alert) = 0;
  // Ends the application; returns to the caller, the quit happens afterwards.
  virtual void terminate() = 0;
};

namespace AppRelocation {

inline constexpr const char* guardMessage = "Move Tolvane Voice to your Applications folder";
inline constexpr const char* guardInformation =
    "macOS is running Tolvane Voice from a temporary, read-only copy because it hasn't been moved to "
    "Applications yet. In this state the system will not remember the Microphone, Accessibility, or Input "
    "Monitoring permissions you grant it, so the dictation hotkey can never start working.\n\nMoving it to "
    "Applications fixes this permanently.";
inline constexpr const char* moveButton = "Move to Applications & Reopen";
inline constexpr const char* quitButton = "Quit";
inline constexpr const char* manualMessage = "Couldn't move Tolvane Voice automatically";
inline constexpr const char* manualInstruction =
    "Please drag Tolvane Voice into your Applications folder yourself, then open it from there.";
inline constexpr const char* revealButton = "Show Me the App";
// A running copy's path holds this folder name when the system's answer is unavailable.
inline constexpr const char* translocationFolder = "/AppTranslocation/";

bool isTranslocated(platform::Relocation& relocation);
// Where the translocated copy came from, when the system knows.
std::optional<std::filesystem::path> originalURL(platform::Relocation& relocation);

// When translocated: shows the guard and acts on the answer, returning true
// (the caller stops its start-up). Otherwise shows nothing and returns false.
bool presentGuardIfTranslocated(platform::Relocation& relocation, RelocationHost& host);

}  // namespace AppRelocation
}  // namespace tolvane
