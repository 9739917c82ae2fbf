#pragma once
// What the relocation guard needs of the system: whether the application runs
// from a translocated copy (a temporary, read-only copy the system made of a
// downloaded application, to which granted permissions do not stick), where
// that copy came from, and the means to put the application in place and
// start it again from there.
//
// Linux has no translocation: the real backend answers "not translocated".

#include <filesystem>
#include <optional>

namespace platform {

class Relocation {
public:
  virtual ~Relocation() = default;

  // Whether this process runs from a translocated copy; nothing when the
  // system cannot tell.
  virtual std::optional<bool> isTranslocated() = 0;
  // Where the translocated copy came from; nothing when unknown.
  virtual std::optional<std::filesystem::path> originalLocation() = 0;
  // The running application (its bundle or executable).
  virtual std::filesystem::path runningLocation() = 0;
  // The folder applications are kept in.
  virtual std::filesystem::path applicationsFolder() = 0;

  // File placement. Each throws std::filesystem::filesystem_error on failure.
  virtual bool itemExists(const std::filesystem::path& item) = 0;
  // Copies a file or a folder tree (symbolic links as links) to `to`, which must not exist.
  virtual void copyItem(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Renames `from` to `to`, which must not exist.
  virtual void moveItem(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Swaps two existing items in one step, so neither name is ever missing.
  virtual void exchangeItems(const std::filesystem::path& first, const std::filesystem::path& second) = 0;
  virtual void removeItem(const std::filesystem::path& item) = 0;

  virtual int processID() = 0;
  // Starts the application at `application` once the process `processID` has
  // exited, checking every 0.2 s. The program is started directly with an
  // argument vector, never through a shell. Throws std::system_error when
  // the waiting process cannot be started.
  virtual void openWhenProcessExits(const std::filesystem::path& application, int processID) = 0;
  // Shows the item selected in a file browser. Failures are ignored.
  virtual void reveal(const std::filesystem::path& item) = 0;
};

}  // namespace platform
