/*
 * A test double for relocation: each file operation first appends its name to `operations`, then
 * throws once if its fail flag is set, and otherwise hands the work to itemfiles on the real file
 * system. A failed call is still recorded, so tests can check the order of attempts as well as
 * their results. Relaunches are recorded instead of started.
 */
#include "platform/relocation/ScriptedRelocation.h"

#include "platform/relocation/ItemFiles.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Clears the flag before throwing, so only the next call fails and a retry goes through; the error
// carries a no-space-on-device code.
void failIf(bool& armed, const char* what, const fs::path& first, const fs::path& second = {}) {
  if (!armed) return;
  armed = false;
  throw fs::filesystem_error(what, first, second, std::make_error_code(std::errc::no_space_on_device));
}

}  // namespace

// symlink_status does not follow links, so a dangling symlink still counts as an existing item.
bool ScriptedRelocation::itemExists(const fs::path& item) { return fs::exists(fs::symlink_status(item)); }

void ScriptedRelocation::copyItem(const fs::path& from, const fs::path& to) {
  operations.push_back("copy");
  if (failCopy) {
    // A copy that fails half-way leaves part of the tree behind.
    fs::create_directories(to);
    failIf(failCopy, "cannot copy", from, to);
  }
  itemfiles::copyItem(from, to);
}

void ScriptedRelocation::moveItem(const fs::path& from, const fs::path& to) {
  operations.push_back("move");
  failIf(failMove, "cannot move", from, to);
  itemfiles::moveItem(from, to);
}

void ScriptedRelocation::exchangeItems(const fs::path& first, const fs::path& second) {
  operations.push_back("exchange");
  failIf(failExchange, "cannot exchange", first, second);
  itemfiles::exchangeItems(first, second);
}

void ScriptedRelocation::removeItem(const fs::path& item) {
  operations.push_back("remove");
  failIf(failRemove, "cannot remove", item);
  itemfiles::removeItem(item);
}

void ScriptedRelocation::openWhenProcessExits(const fs::path& application, int processID) {
  // failRelaunch is not cleared here, so every relaunch throws while it stays true, and nothing is
  // added to `relaunches`.
  if (failRelaunch) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                            "cannot start the relaunch");
  relaunches.push_back({application, processID});
}

}  // namespace platform
