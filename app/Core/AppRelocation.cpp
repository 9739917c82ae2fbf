/*
 * Detects a translocated launch and offers to move the application: on the first button, place
 * copies it into the applications folder, then relaunch arranges a reopen once this process exits
 * and terminates; a missing original location or a failed step shows manual instructions instead,
 * which also end in termination.
 */
#include "app/Core/AppRelocation.h"

#include "platform/log/SystemLog.h"
#include "platform/relocation/Relocation.h"

namespace tolvane::AppRelocation {
namespace {

namespace fs = std::filesystem;

void log(platform::LogLevel level, const std::string& message) {
  platform::systemLog()->write(level, "TolvaneVoice", "relocation", message);
}

// What the user reads about a failed step: the step, the item and the system's reason.
std::string describe(const std::string& step, const fs::path& item, const std::error_code& error) {
  // Step "move itself to" with item /a/b gives: Tolvane Voice could not move itself to "/a/b":
  // then the system's message and a full stop.
  return "Tolvane Voice could not " + step + " \"" + item.string() + "\": " + error.message() + ".";
}

void presentManualInstructions(platform::Relocation& relocation, RelocationHost& host,
                               const std::optional<fs::path>& reveal, const std::optional<std::string>& reason) {
  RelocationAlert alert;
  alert.style = RelocationAlert::Style::warning;
  alert.messageText = manualMessage;
  alert.informativeText = reason ? *reason + "\n\n" + manualInstruction : manualInstruction;
  if (reveal) alert.buttons.push_back(revealButton);
  alert.buttons.push_back(quitButton);
  // The index of the pressed button: with a path to reveal, 0 is Reveal; without one, 0 is Quit,
  // and the reveal check stops it revealing.
  const std::size_t choice = host.runModal(alert);
  if (reveal && choice == 0) relocation.reveal(*reveal);
  host.terminate();
}

void relaunch(platform::Relocation& relocation, RelocationHost& host, const fs::path& application) {
  try {
    // A failure is only logged; the process terminates either way.
    relocation.openWhenProcessExits(application, relocation.processID());
  } catch (const std::exception& failure) {
    log(platform::LogLevel::error, "could not reopen " + application.string() + ": " + failure.what());
  }
  host.terminate();
}

// Puts a copy of `source` at `destination`. Returns the failure to show, or
// nothing once the destination holds the new copy.
std::optional<std::string> place(platform::Relocation& relocation, const fs::path& source, const fs::path& destination) {
  // The staged copy sits beside the destination under a dotted name: /x/App becomes
  // /x/.App.incoming.
  const fs::path staged = destination.parent_path() / ("." + destination.filename().string() + ".incoming");
  try {
    // A leftover of an earlier attempt that stopped half-way; it is ours.
    if (relocation.itemExists(staged)) relocation.removeItem(staged);
  } catch (const fs::filesystem_error& failure) {
    return describe("clear the unfinished copy", staged, failure.code());
  }
  auto discardStaged = [&] {
    try {
      relocation.removeItem(staged);
    } catch (const fs::filesystem_error& failure) {
      log(platform::LogLevel::error, "could not remove the unfinished copy " + staged.string() + ": " +
                                         failure.code().message());
    }
  };
  try {
    relocation.copyItem(source, staged);
  } catch (const fs::filesystem_error& failure) {
    discardStaged();
    // The message names the destination's folder.
    return describe("copy itself to", destination.parent_path(), failure.code());
  }
  const bool replacing = relocation.itemExists(destination);
  try {
    if (replacing)
      relocation.exchangeItems(staged, destination);
    else
      relocation.moveItem(staged, destination);
  } catch (const fs::filesystem_error& failure) {
    discardStaged();
    return describe(replacing ? "replace the older copy at" : "move itself to", destination, failure.code());
  }
  // After the exchange the staged name holds the older copy.
  if (replacing) discardStaged();
  return std::nullopt;
}

void relocateAndRelaunch(platform::Relocation& relocation, RelocationHost& host) {
  const auto source = originalURL(relocation);
  if (!source) {
    presentManualInstructions(relocation, host, std::nullopt, std::nullopt);
    return;
  }
  const fs::path destination = relocation.applicationsFolder() / source->filename();
  // Already at the destination: nothing is copied and it relaunches where it is.
  if (destination != *source) {
    if (auto failure = place(relocation, *source, destination)) {
      presentManualInstructions(relocation, host, source, failure);
      return;
    }
  }
  relaunch(relocation, host, destination);
}

}  // namespace

bool isTranslocated(platform::Relocation& relocation) {
  if (const auto answer = relocation.isTranslocated()) return *answer;
  // Without an answer from the platform, looks for translocationFolder anywhere in the running
  // path.
  return relocation.runningLocation().string().find(translocationFolder) != std::string::npos;
}

std::optional<fs::path> originalURL(platform::Relocation& relocation) { return relocation.originalLocation(); }

bool presentGuardIfTranslocated(platform::Relocation& relocation, RelocationHost& host) {
  if (!isTranslocated(relocation)) return false;
  // Index 0 is the move button; any other answer quits.
  const RelocationAlert alert{RelocationAlert::Style::critical, guardMessage, guardInformation, {moveButton, quitButton}};
  if (host.runModal(alert) == 0)
    relocateAndRelaunch(relocation, host);
  else
    host.terminate();
  // True on either choice; false only when not translocated.
  return true;
}

}  // namespace tolvane::AppRelocation
