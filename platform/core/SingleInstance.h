#pragma once
// One running application per user. The first instance holds a lock file and
// listens on a local socket beside it; an instance started while it runs asks
// it, through that socket, to reopen (bring up its preferences) and then has
// nothing left to do.
//
// Both files live in a folder that only this user may enter (0700, owned by
// the user, not a symbolic link); the socket is 0600. A peer is trusted only
// when the kernel says it runs as the same user (SO_PEERCRED), on both ends.
// The lock, not the socket, decides who runs: a crashed instance releases its
// lock with its process, so the socket it left behind is removed and bound
// afresh instead of blocking start-up.

#include "platform/core/MainLoop.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace platform {

class Environment;
class Folders;

// Why an instance could neither run nor hand over to the running one. The
// message names the file or folder involved.
class SingleInstanceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class SingleInstance {
public:
  enum class Role {
    primary,    // this process runs the application and receives reopens
    secondary,  // the running instance got the reopen request and answered
  };

  // The request a second instance sends, one line.
  static constexpr const char* reopenMessage = "reopen";
  static constexpr const char* socketFileName = "instance.socket";
  static constexpr const char* lockFileName = "instance.lock";

  // "$XDG_RUNTIME_DIR/<name>" when that variable names an absolute folder,
  // otherwise "<temporary folder>/<name>-<uid>". Not created here.
  static std::filesystem::path defaultFolder(const Environment& environment, const Folders& folders,
                                             const std::string& name);

  // Claims `folder` (created 0700 when missing) for this process. As the
  // primary, `onReopen` runs on `mainLoop` for every reopen request from a
  // process of this user, until the object is destroyed. As a secondary the
  // request has been delivered and answered when the constructor returns.
  // Throws SingleInstanceError when the folder is not private to this user,
  // when the running instance belongs to another user, or when it holds the
  // lock but does not answer.
  SingleInstance(MainLoop& mainLoop, std::filesystem::path folder, std::function<void()> onReopen);
  // As the primary: stops listening, removes the socket, releases the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return role_; }
  std::filesystem::path socketPath() const { return folder_ / socketFileName; }

private:
  void becomePrimary();
  void sendReopen();
  void serve();
  void answer(int connection);

  MainLoop& mainLoop_;
  std::filesystem::path folder_;
  std::function<void()> onReopen_;
  uid_t user_;
  Role role_ = Role::primary;
  int lock_ = -1;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread server_;
};

}  // namespace platform
