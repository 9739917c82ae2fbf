#pragma once
// The real application binary on a private desktop, for the desktop tests
// and the key-release benchmark: started with its log on standard error,
// which is read line by line while Qt's loop of the caller runs.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tolvane::test {

// Runs Qt's loop until `done` or `limit` has passed; returns done().
// The loop sleeps between events; a timer wakes it every few milliseconds
// to look at `done`, whose answer may come from another thread (the
// application's log) rather than as an event. Waiting never takes a core
// from the application under test.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QTimer wake;
  wake.start(5);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// The application, started with its standard error read line by line.
class RunningApplication {
public:
  // Called once the application has ended, with everything it wrote.
  using OnEnd = std::function<void(const std::vector<std::string>& lines)>;

  RunningApplication(const std::filesystem::path& program, const std::string& display, OnEnd onEnd = {}) : onEnd_(std::move(onEnd)) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable(*entry);
      if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(variable);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("TOLVANE_LOG=stderr");
    std::vector<char*> envp;
    for (auto& variable : env) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int failed = posix_spawn(&pid_, name.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
      close(fds[0]);
      pid_ = 0;
      return;
    }
    reader_ = std::thread([this, fd = fds[0]] {
      std::string pending;
      char buffer[4096];
      ssize_t got = 0;
      while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
          std::lock_guard<std::mutex> guard(mutex_);
          lines_.push_back(pending.substr(0, end));
          pending.erase(0, end + 1);
        }
      }
      close(fd);
    });
  }

  ~RunningApplication() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (onEnd_) onEnd_(lines_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }

  bool logged(const std::string& fragment) const {
    for (const auto& line : lines()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // The exit status once the application has left by itself within `limit`
  // (Qt's loop runs meanwhile); nothing when it is still running.
  std::optional<int> exitStatusWithin(std::chrono::milliseconds limit) {
    int status = 0;
    bool exited = false;
    runUntil(
        [&] {
          if (!exited) exited = waitpid(pid_, &status, WNOHANG) == pid_;
          return exited;
        },
        limit);
    if (!exited) return std::nullopt;
    pid_ = 0;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::size_t count(const std::string& fragment) const {
    std::size_t found = 0;
    for (const auto& line : lines()) found += line.find(fragment) != std::string::npos ? 1 : 0;
    return found;
  }

  // Ends the application as the desktop's session would; its exit status.
  int terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  OnEnd onEnd_;
  pid_t pid_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// What the application under test types into: a Qt program of the caller's
// own on the private desktop `display`, whose one line edit is shown and
// given the keyboard focus. Wait for focused() before the application types.
class TypingTarget {
 public:
  TypingTarget(const std::string& display, std::string programName) : name_(std::move(programName)) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_IM_MODULE");
    qt_.emplace(argc_, argv_);
    edit_.emplace();
    edit_->resize(600, 40);
    edit_->show();
    edit_->activateWindow();
    edit_->setFocus();
  }

  bool focused() const { return edit_->isActiveWindow() && edit_->hasFocus(); }
  QLineEdit& edit() { return *edit_; }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {name_.data(), nullptr};
  std::optional<QApplication> qt_;  // outlives the line edit: declared first
  std::optional<QLineEdit> edit_;
};

}  // namespace tolvane::test
