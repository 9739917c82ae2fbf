/*
 * Answers the workspace questions on an X11 desktop through one Xlib connection, which
 * connection() opens when first needed and the destructor closes. frontmostApplicationID reads the
 * root window's active-window property, then the class property of that window. openURL and
 * revealFile both end in spawnDetached, which starts the opener with posix_spawnp and leaves a
 * detached thread to reap it. reduceMotion asks desktopReducesMotion on each call and touches no X
 * state.
 */
#include "platform/workspace/X11Workspace.h"

#include "platform/appearance/ReduceMotion.h"
#include "platform/keys/X11ErrorLogging.h"
#include "platform/log/SystemLog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// posix_spawnp takes the environment explicitly; passing this process's own gives the opener the
// same PATH, DISPLAY and session variables.
extern char** environ;

namespace platform {
namespace {

void logWarning(const std::string& message) {
  systemLog()->write(LogLevel::warning, "Tolvane Voice", "Workspace", message);
}

std::optional<Window> activeWindow(Display* display) {
  // Interned with only-if-exists set: when no client has created this atom, no window manager
  // publishes the active window, and the property read is skipped.
  const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item of type WINDOW; Xlib hands format-32 data back as an array of long,
  // which is why the first element is read as a Window.
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &remaining, &data);
  std::optional<Window> window;
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    const Window value = *reinterpret_cast<Window*>(data);
    // A published value of None (0) means nothing is focused and is reported as no window.
    if (value != None) window = value;
  }
  // Freed whatever the checks decided, since Xlib can return data even when the type or count
  // differs from what was asked.
  if (data != nullptr) XFree(data);
  return window;
}

// Reads the property C string by C string: it cannot be trusted to be
// terminated, since any client may write it.
std::optional<std::string> applicationID(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length 1024 counts 32-bit units, so up to 4096 bytes of WM_CLASS are read and a longer
  // value is cut there.
  const int status =
      XGetWindowProperty(display, window, XA_WM_CLASS, 0, 1024, False, XA_STRING, &type, &format, &count, &remaining,
                         &data);
  std::optional<std::string> id;
  if (status == Success && type == XA_STRING && format == 8 && data != nullptr) {
    // For format 8, count is the byte count, so the string holds exactly the returned bytes and
    // never reads past them.
    const std::string raw(reinterpret_cast<const char*>(data), count);
    // Example: "Navigator\0firefox\0" splits into instance "Navigator" and class "firefox"; a
    // value with no NUL at all is all instance, and the class stays empty.
    const std::size_t split = raw.find('\0');
    const std::string instance = raw.substr(0, split);
    std::string className;
    if (split != std::string::npos) {
      className = raw.substr(split + 1);
      className = className.substr(0, className.find('\0'));
    }
    // The class wins, an empty class falls back to the instance, and when both are empty the
    // answer is none.
    if (!className.empty()) {
      id = className;
    } else if (!instance.empty()) {
      id = instance;
    }
  }
  if (data != nullptr) XFree(data);
  return id;
}

}  // namespace

X11Workspace::X11Workspace(std::string display, std::string opener)
    : display_(std::move(display)), opener_(std::move(opener)) {}

X11Workspace::~X11Workspace() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
}

Display* X11Workspace::connection() {
  // The open is attempted at most once: after a failure every later call returns null without
  // retrying, and the warning is logged only that once.
  if (!connectionTried_) {
    connectionTried_ = true;
    // Installed before the first request, so errors from later property reads reach the logging
    // handler.
    installX11ErrorLogging();
    connection_ = XOpenDisplay(display_.empty() ? nullptr : display_.c_str());
    if (connection_ == nullptr) logWarning("no X display: the frontmost application is unknown");
  }
  return connection_;
}

std::optional<std::string> X11Workspace::frontmostApplicationID() {
  Display* display = connection();
  if (display == nullptr) return std::nullopt;
  const auto window = activeWindow(display);
  if (!window) return std::nullopt;
  // A window that vanished between the two reads fails the second one, which
  // the logging error handler reports; the answer is then "none".
  auto id = applicationID(display, *window);
  // Waits until the server has processed every request sent so far, so an error they caused is
  // handled now and not during some later call.
  XSync(display, False);
  return id;
}

bool X11Workspace::spawnDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  std::vector<char*> argv;
  // The pointers borrow the strings in arguments, which outlive the spawn call; the trailing null
  // ends argv as exec requires.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input is /dev/null, so it never reads this process's input; standard
  // output and error stay inherited.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    logWarning("cannot start " + arguments[0]);
    return false;
  }
  // The opener returns once the handler has been started; reap it so no
  // zombie is left, without holding up the main thread.
  std::thread([child] {
    int status = 0;
    // Retries only when a signal interrupted the wait; any other failure ends the loop.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool X11Workspace::openURL(const std::string& url) {
  if (url.empty()) return false;
  // An argument that starts with "-" would be read as an option.
  const std::string argument = url.front() == '-' ? "./" + url : url;
  return spawnDetached({opener_, argument});
}

bool X11Workspace::revealFile(const std::filesystem::path& file) {
  // "/tmp/a/notes.txt" opens "/tmp/a"; a bare "notes.txt" has no parent and opens the current
  // directory; a relative folder is made absolute against the current directory before it is
  // passed on.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::current_path();
  return openURL(std::filesystem::absolute(folder).string());
}

bool X11Workspace::reduceMotion() { return desktopReducesMotion(); }

}  // namespace platform
