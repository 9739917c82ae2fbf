/*
 * Keeps one primary process per user and folder. The constructor takes an exclusive flock on a
 * lock file in a private folder. The holder binds a Unix socket beside it and serves that socket
 * on its own thread. A process that finds the lock taken connects instead, sends reopenMessage,
 * waits for okAnswer and ends construction as secondary. The server accepts only peers of the same
 * user and posts onReopen to the main loop rather than running it itself. The destructor wakes the
 * server through a pipe, joins it, and removes the socket before it releases the lock.
 */
#include "platform/core/SingleInstance.h"

#include "platform/core/Environment.h"
#include "platform/folders/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A primary holds the lock from before it binds the socket; a second instance
// that finds the lock taken but nothing listening yet has caught that moment
// and tries again for up to this long before giving up.
constexpr int connectAttempts = 40;
// 40 attempts with a pause before every one but the first wait about 39 × 50 ms, close to two
// seconds.
constexpr auto connectRetryPause = std::chrono::milliseconds(50);
// How long either end waits for the other's line: a peer that connects and
// stays silent must not hold up the primary's listener for long.
constexpr timeval serverReadTimeout{1, 0};
// The secondary allows five seconds for each send and each receive.
constexpr timeval clientTimeout{5, 0};
constexpr const char* okAnswer = "ok";

std::string describe(const std::filesystem::path& path, const std::string& what) {
  return path.string() + ": " + what;
}

std::string lastError() { return std::strerror(errno); }

// Resets the descriptor to -1, so a later call on the same variable does nothing; the catch block
// and the destructor both rely on this.
void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Creates `folder` (its parent must exist) or accepts it as it is, then makes
// sure only `user` can enter it.
void ensurePrivateFolder(const std::filesystem::path& folder, uid_t user) {
  // EEXIST accepts whatever already has the name. The lstat check below rejects it unless it is a
  // real folder; a symbolic link is not followed and so fails S_ISDIR.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw SingleInstanceError(describe(folder, "cannot create the folder: " + lastError()));
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    throw SingleInstanceError(describe(folder, "cannot read the folder: " + lastError()));
  }
  // Any group or other permission bit (mask 077) makes the folder unacceptable.
  if (!S_ISDIR(info.st_mode) || info.st_uid != user || (info.st_mode & 077) != 0) {
    throw SingleInstanceError(
        describe(folder, "is not a folder private to this user (it must be a folder of this user with mode 0700)"));
  }
}

sockaddr_un socketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path needs room for its terminating zero as well, which the memcpy of size + 1 copies.
  if (text.size() >= sizeof(address.sun_path)) {
    throw SingleInstanceError(describe(path, "the socket path is too long"));
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool peerIsUser(int connection, uid_t user) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  // SO_PEERCRED gives the credentials of the process at the other end; if they cannot be read, the
  // peer is treated as another user.
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == user;
}

void sendLine(int connection, const std::string& text) {
  const std::string line = text + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE. Any failure ends the
    // send silently, and the other end then sees no line.
    const ssize_t n = ::send(connection, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Reads one short line (without its newline); nullopt on timeout, close or a
// line too long to be one of ours.
std::optional<std::string> receiveLine(int connection) {
  std::string line;
  char byte = 0;
  // Reads one byte at a time, so nothing past the newline is taken from the socket; 64 bytes
  // without a newline count as no line.
  while (line.size() < 64) {
    const ssize_t n = ::recv(connection, &byte, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (byte == '\n') return line;
    line.push_back(byte);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path SingleInstance::defaultFolder(const Environment& environment, const Folders& folders,
                                                    const std::string& name) {
  // The runtime folder is used only when it is set, non-empty and absolute. Otherwise the uid
  // suffix keeps users apart in the shared temporary folder: name "x" for uid 1000 gives x-1000.
  const std::optional<std::string> runtime = environment.get("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && std::filesystem::path(*runtime).is_absolute()) {
    return std::filesystem::path(*runtime) / name;
  }
  return folders.temporary() / (name + "-" + std::to_string(::getuid()));
}

SingleInstance::SingleInstance(MainLoop& mainLoop, std::filesystem::path folder, std::function<void()> onReopen)
    : mainLoop_(mainLoop), folder_(std::move(folder)), onReopen_(std::move(onReopen)), user_(::getuid()) {
  ensurePrivateFolder(folder_, user_);
  const std::filesystem::path lockPath = folder_ / lockFileName;
  // O_NOFOLLOW refuses a symbolic link at the lock path; a new lock file is created readable only
  // by its owner.
  lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) throw SingleInstanceError(describe(lockPath, "cannot open the lock file: " + lastError()));
  struct stat info {};
  // fstat checks the file actually opened, not a path that could have changed since.
  if (::fstat(lock_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user_) {
    closeQuietly(lock_);
    throw SingleInstanceError(describe(lockPath, "the lock file does not belong to this user"));
  }
  int locked = -1;
  // LOCK_NB never waits for the holder; only an interrupted call is retried.
  do {
    locked = ::flock(lock_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  try {
    if (locked == 0) {
      becomePrimary();
    } else if (errno == EWOULDBLOCK) {
      role_ = Role::secondary;
      closeQuietly(lock_);
      sendReopen();
    } else {
      throw SingleInstanceError(describe(lockPath, "cannot lock the file: " + lastError()));
    }
  } catch (...) {
    closeQuietly(listener_);
    closeQuietly(stop_[0]);
    closeQuietly(stop_[1]);
    closeQuietly(lock_);
    throw;
  }
}

SingleInstance::~SingleInstance() {
  if (server_.joinable()) {
    const char stop = 0;
    // One byte in the pipe wakes the server's poll; the write's result is not needed.
    [[maybe_unused]] const ssize_t ignored = ::write(stop_[1], &stop, 1);
    server_.join();
  }
  if (listener_ >= 0) {
    // Removed while the lock is still held, so it is ours and not a successor's.
    ::unlink(socketPath().c_str());
  }
  closeQuietly(listener_);
  closeQuietly(stop_[0]);
  closeQuietly(stop_[1]);
  closeQuietly(lock_);
}

void SingleInstance::becomePrimary() {
  const std::filesystem::path path = socketPath();
  const sockaddr_un address = socketAddress(path);
  // Whatever is at the socket's place was left by an instance that no longer
  // holds the lock, so nothing listens there any more.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw SingleInstanceError(describe(path, "cannot remove the old socket: " + lastError()));
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw SingleInstanceError("cannot create a local socket: " + lastError());
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    throw SingleInstanceError(describe(path, "cannot bind the socket: " + lastError()));
  }
  // Mode 0600 lets only the owner connect. On failure the bound socket file is removed, and the
  // catch in the constructor closes listener_.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener_, 8) != 0) {
    const std::string error = lastError();
    ::unlink(path.c_str());
    throw SingleInstanceError(describe(path, "cannot listen on the socket: " + error));
  }
  if (::pipe2(stop_, O_CLOEXEC) != 0) {
    ::unlink(path.c_str());
    throw SingleInstanceError("cannot create the stop pipe: " + lastError());
  }
  // The thread starts last, so a failure at any earlier step leaves no thread for the catch to
  // join.
  server_ = std::thread([this] { serve(); });
}

void SingleInstance::serve() {
  for (;;) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // Waits with no timeout; an interrupted poll is retried, and any other error ends serving.
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the stop pipe, including a hang-up, ends the loop before a pending connection
    // is taken.
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & POLLIN) == 0) continue;
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are answered one at a time on this thread, which is why the read and send
    // timeouts are short.
    answer(connection);
    closeQuietly(connection);
  }
}

void SingleInstance::answer(int connection) {
  // A peer of another user is closed without a reply.
  if (!peerIsUser(connection, user_)) return;
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &serverReadTimeout, sizeof(serverReadTimeout));
  ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &serverReadTimeout, sizeof(serverReadTimeout));
  const std::optional<std::string> request = receiveLine(connection);
  // A timeout, a closed connection or any other text compares unequal and gets no answer, so the
  // secondary sees no okAnswer.
  if (request != reopenMessage) return;
  // Posting runs the handler on the main thread, not on this server thread.
  if (onReopen_) mainLoop_.post(onReopen_);
  sendLine(connection, okAnswer);
}

void SingleInstance::sendReopen() {
  const std::filesystem::path path = socketPath();
  const sockaddr_un address = socketAddress(path);
  for (int attempt = 0; attempt < connectAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(connectRetryPause);
    struct stat info {};
    // No file yet means the primary holds the lock but has not bound the socket, so this attempt
    // is retried.
    if (::lstat(path.c_str(), &info) != 0) continue;  // the primary has not bound it yet
    // A file that exists but is not a socket of this user ends the attempts at once, without
    // retrying.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != user_) {
      throw SingleInstanceError(describe(path, "the running instance's socket does not belong to this user"));
    }
    int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) throw SingleInstanceError("cannot create a local socket: " + lastError());
    // A failed connect, for example to a socket that is bound but not yet listening, is retried
    // after the pause.
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      closeQuietly(connection);
      continue;
    }
    // The path check alone does not cover the process that accepted, so its credentials are
    // checked too.
    if (!peerIsUser(connection, user_)) {
      closeQuietly(connection);
      throw SingleInstanceError(describe(path, "the running instance belongs to another user"));
    }
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &clientTimeout, sizeof(clientTimeout));
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &clientTimeout, sizeof(clientTimeout));
    sendLine(connection, reopenMessage);
    const std::optional<std::string> reply = receiveLine(connection);
    closeQuietly(connection);
    // A missing or different reply throws at once; only the stages before the connection are
    // retried.
    if (reply == okAnswer) return;
    throw SingleInstanceError(describe(path, "the running instance did not answer the reopen request"));
  }
  // Reached only after every attempt found no socket or could not connect.
  throw SingleInstanceError(describe(path, "another instance holds the lock but does not listen on its socket"));
}

}  // namespace platform
