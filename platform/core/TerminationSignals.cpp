/*
 * Forwards SIGINT and SIGTERM from a signal handler through a pipe to a watcher thread, which
 * posts the caller's handler onto the main loop. The handler writes the signal number as one byte,
 * and the thread reads until it gets zero, which only the destructor writes. The write end and the
 * saved previous actions are file-scope state, so only one instance can be active at a time.
 */
#include "platform/core/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> signalPipe{-1};
struct sigaction previousInt {};
struct sigaction previousTerm {};

// Runs in signal context, so it only loads an atomic and calls write. errno is restored because
// the interrupted code may still be about to read it.
void forwardSignal(int signal) {
  const int saved = errno;
  const int fd = signalPipe.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(MainLoop& mainLoop, std::function<void(int)> onSignal)
    : mainLoop_(mainLoop), onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the signal pipe");
  signalPipe.store(pipe_[1]);
  watcher_ = std::thread([this] {
    unsigned char byte = 0;
    for (;;) {
      const ssize_t n = ::read(pipe_[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == 0) return;  // closed, or the destructor's stop byte
      const int signal = byte;
      // The handler is captured by value, so the posted task holds its own copy of the function.
      mainLoop_.post([handler = onSignal_, signal] { handler(signal); });
    }
  });
  // The handlers are installed only after the watcher is running, so every forwarded byte has a
  // reader.
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

TerminationSignals::~TerminationSignals() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  // Cleared after the old actions are back, so the handler no longer has a descriptor to write to
  // once the pipe is closed.
  signalPipe.store(-1);
  const unsigned char stop = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(pipe_[1], &stop, 1);
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

}  // namespace platform
