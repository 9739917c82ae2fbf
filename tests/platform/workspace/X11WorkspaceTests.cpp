// The X11 workspace: the frontmost application from the EWMH active window on
// a private Xvfb, and the opener started with an argument vector.

#include "platform/workspace/X11Workspace.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Fixture giving each test a private Xvfb and its own Xlib connection to it; when the server did
// not start, GTEST_SKIP in SetUp skips the test body and reports xvfb.problem() rather than
// failing.
class X11WorkspaceTest : public testing::Test {
protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
    display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  // Stores WM_CLASS as the exact bytes given, in format 8, so a test can pass instance and class
  // with their NUL separators, or leave a separator or terminator out.
  Window windowWithClass(const std::string& wmClass) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(display, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(wmClass.data()), static_cast<int>(wmClass.size()));
    return window;
  }

  // What a window manager does when a window gets the focus.
  void activate(Window window) {
    // The property holds one 32-bit window id on the root window; XSync makes sure the server has
    // it before the workspace reads it over its own connection.
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(display, False);
  }

  tolvane::test::XvfbServer xvfb;
  Display* display = nullptr;
};

TEST_F(X11WorkspaceTest, FrontmostApplicationIsTheActiveWindowsClass) {
  X11Workspace workspace(xvfb.display());
  // Before any activate call the root window has no _NET_ACTIVE_WINDOW, so there is nothing to
  // name.
  EXPECT_EQ(workspace.frontmostApplicationID(), std::nullopt) << "no window manager has named an active window";

  // The explicit length keeps the embedded NULs: 12 bytes, instance "gedit" then class "Gedit".
  const Window editor = windowWithClass(std::string("gedit\0Gedit\0", 12));
  // Instance "xterm" followed by an empty class.
  const Window bare = windowWithClass(std::string("xterm\0\0", 7));
  // Nine bytes with no NUL after "Kate", so the class runs to the end of the property.
  const Window unterminated = windowWithClass(std::string("kate\0Kate", 9));
  // A window with no WM_CLASS property at all.
  const Window unnamed = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);

  activate(editor);
  EXPECT_EQ(workspace.frontmostApplicationID(), "Gedit");
  activate(bare);
  EXPECT_EQ(workspace.frontmostApplicationID(), "xterm") << "the instance stands in for an empty class";
  activate(unterminated);
  EXPECT_EQ(workspace.frontmostApplicationID(), "Kate");
  activate(unnamed);
  EXPECT_EQ(workspace.frontmostApplicationID(), std::nullopt);

  // After the destroy, the root property still names this window's id, but no window with that id
  // exists any more.
  XDestroyWindow(display, editor);
  activate(editor);
  EXPECT_EQ(workspace.frontmostApplicationID(), std::nullopt) << "a window that is gone names no application";
}

TEST(X11WorkspaceWithoutDisplay, AnswersNone) {
  X11Workspace workspace(":987654");
  EXPECT_EQ(workspace.frontmostApplicationID(), std::nullopt);
}

// Polls up to 500 times, 10 ms apart (about five seconds), for a log that contains the END marker.
// It returns an empty string on timeout, so the comparison that follows fails instead of hanging.
std::string readWhenWritten(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("END") != std::string::npos) return text.str();
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

TEST(X11WorkspaceOpener, PassesAddressesAndFoldersAsSingleArguments) {
  tolvane::test::PrivateHome home;
  tolvane::test::TemporaryFolder folder;
  const auto opener = folder / "fake-open";
  const auto log = folder / "arguments";
  {
    std::ofstream script(opener);
    // The script prints each argument in brackets on its own line into a .tmp file, appends END,
    // then renames the file to the log, so the log only ever appears complete.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log.string()
           << ".tmp'\necho END >> '" << log.string() << ".tmp'\nmv '" << log.string() << ".tmp' '" << log.string()
           << "'\n";
  }
  // Sets the permissions to exactly owner read, write and execute, which makes the script
  // runnable.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  X11Workspace workspace(":987654", opener.string());
  // Contains ';', '$(...)' and backticks; only a shell would act on them, so the expected result
  // is one bracketed argument and no "pwned" file.
  const std::string hostile = "https://example.org/?q=1;touch pwned $(id) `id`";
  ASSERT_TRUE(workspace.openURL(hostile));
  EXPECT_EQ(readWhenWritten(log), "[" + hostile + "]\nEND\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

  std::filesystem::remove(log);
  ASSERT_TRUE(workspace.openURL("--help"));
  // An address that begins with '-' reaches the opener prefixed with "./".
  EXPECT_EQ(readWhenWritten(log), "[./--help]\nEND\n") << "an address is never read as an option";

  std::filesystem::remove(log);
  // A folder name with a space in it. The recording is never created; the opener is expected to
  // receive its parent folder as one argument.
  const auto recording = folder / "rec ordings" / "dictation-1.wav";
  ASSERT_TRUE(workspace.revealFile(recording));
  EXPECT_EQ(readWhenWritten(log), "[" + (folder / "rec ordings").string() + "]\nEND\n");

  // With an opener that does not exist, openURL reports failure.
  X11Workspace missing(":987654", (folder / "no-such-opener").string());
  EXPECT_FALSE(missing.openURL("https://example.org"));
}

}  // namespace
}  // namespace platform
