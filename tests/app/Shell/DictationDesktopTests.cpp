// End to end on a desktop of the test's own: the real application binary
// runs on a private Xvfb with a private PulseAudio whose microphone plays
// speech made by espeak-ng; the test holds the trigger key through XTEST
// while the speech plays, and its own X client (a Qt line edit with the
// keyboard focus) must receive exactly what the generated model says: the
// Whisper model, or the Parakeet model with fresh settings (which choose
// Parakeet and the live transcript panel; that dictation also checks the
// panel and the failure notice on screen). The application's log on standard
// error shows the dictation states.

#include "app/Core/AppSettings.h"
#include "app/Core/CaptureAudit.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/folders/Folders.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/RunningApplication.h"
#include "tests/support/SpokenFrames.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>

namespace tolvane::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tolvane::test::timeLimit;

constexpr const char* displayPrefix = "[Tolvane Voice:Overlays] display: ";

// What the application wrote, its log and any sanitizer report, tells why a
// test failed.
void printApplicationLogOnFailure(const std::vector<std::string>& lines) {
  if (!testing::Test::HasFailure()) return;
  for (const auto& line : lines) std::cerr << "[application] " << line << '\n';
}

class DictationDesktopTest : public testing::Test {
protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << xvfb.problem();
    if (XvfbServer::findProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    if (XvfbServer::findProgram("espeak-ng").empty()) {
      GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it)";
    }
    pulse = std::make_unique<PrivatePulseServer>();
    if (!pulse->available()) GTEST_SKIP() << "no private PulseAudio: " << pulse->why();
  }

  // The generated Whisper model (at the size of the real file) as the active
  // one, and the generated voice-activity model beside it, so that start-up
  // warms up instead of fetching anything.
  void installTestModel() {
    const fs::path models = fs::path(std::getenv("XDG_DATA_HOME")) / "Tolvane Voice" / "models";
    fs::create_directories(models);
    fs::copy_file(testDataFolder() / "models" / "ggml-base-size-hello.bin", models / "ggml-base.en.bin");
    fs::copy_file(testDataFolder() / "models" / "ggml-silero-v5.1.2.bin", models / "ggml-silero-v5.1.2.bin");
    platform::JsonFileUserDefaults defaults(platform::JsonFileUserDefaults::defaultFolder());
    AppSettings settings(AppSettings::Services::standard(defaults, nullptr));
    settings.model = TranscriptionModel::baseEN;
    settings.parakeetMigrationDone = true;
    // The HUD is drawn during this dictation; it must never take the focus.
    settings.hudDisplayMode = HUDDisplayMode::indicator;
    settings.save();
  }

  // The generated Parakeet model in the models folder under the name of the
  // real file, and no settings at all: a new user's first start.
  void installParakeetModel() {
    const fs::path models = fs::path(std::getenv("XDG_DATA_HOME")) / "Tolvane Voice" / "models";
    fs::create_directories(models);
    fs::copy_file(testDataFolder() / "models" / "ggml-parakeet-hello.bin", models / "ggml-parakeet-tdt-0.6b-v3-f16.bin");
  }

  static fs::path program() { return fs::read_symlink("/proc/self/exe").parent_path() / "tolvane-voice"; }

  // Holds the trigger while "hello world" plays into the microphone; the
  // test's own line edit must receive `typed`. With `livePanel`, the live
  // transcript panel must be on screen while listening and gone after.
  void dictate(const std::string& typed, bool livePanel = false);

  // Whether the application shows a window (xdotool finds the windows by
  // the process id Qt stores on each).
  bool showsAWindow(const RunningApplication& application) const {
    return xvfb.run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(application.pid())}) == 0;
  }

  // Each test starts the application on a home of its own: models,
  // settings and recordings of one test never reach the next.
  PrivateHome home;
  XvfbServer xvfb;
  std::unique_ptr<PrivatePulseServer> pulse;
  TemporaryFolder scratch;
};

TEST_F(DictationDesktopTest, HoldingTheTriggerTypesWhatWasSaidIntoTheFocusedApplication) {
  installTestModel();
  dictate("hello world");
}

// No Whisper model is installed: only Parakeet can have typed the phrase.
// Fresh settings choose the live transcript: its panel follows the
// dictation without ever taking the focus from the test's window.
TEST_F(DictationDesktopTest, ANewUsersFirstDictationRunsOnParakeet) {
  installParakeetModel();
  dictate("hello world", true);
}

void DictationDesktopTest::dictate(const std::string& typed, bool livePanel) {
  const fs::path dataHome = std::getenv("XDG_DATA_HOME");
  TypingTarget target(xvfb.display(), "DictationDesktopTests");
  QLineEdit& edit = target.edit();
  ASSERT_TRUE(runUntil([&] { return target.focused(); }, timeLimit(10s))) << "no keyboard focus";

  RunningApplication application(program(), xvfb.display(), printApplicationLogOnFailure);
  ASSERT_TRUE(application.started()) << "cannot start " << program();
  ASSERT_TRUE(runUntil([&] { return application.logged("warm-up window dismissed"); }, timeLimit(120s)))
      << "the model did not warm up";

  const auto [frames, seconds] = spokenFrames(scratch.path(), "hello world");
  ASSERT_FALSE(frames.empty()) << "espeak-ng made no speech";

  if (livePanel) {
    EXPECT_FALSE(showsAWindow(application)) << "nothing on screen before the dictation";
  }
  ASSERT_EQ(xvfb.run({"xdotool", "keydown", "Control_R"}), 0);
  ASSERT_TRUE(runUntil([&] { return application.logged(std::string(displayPrefix) + "Tolvane Listening…"); }, timeLimit(20s)))
      << "the trigger did not start listening";
  if (livePanel) {
    EXPECT_TRUE(runUntil([&] { return showsAWindow(application); }, timeLimit(5s)))
        << "the live transcript panel is mapped while listening";
    EXPECT_TRUE(edit.hasFocus() && edit.isActiveWindow()) << "the panel took the focus";
  }
  pulse->feedMicrophone(frames);
  // The trigger is held for the length of the speech, as a user would.
  const auto held = std::chrono::milliseconds(static_cast<long>(seconds * 1000) + 700);
  runUntil([] { return false; }, held);
  ASSERT_EQ(xvfb.run({"xdotool", "keyup", "Control_R"}), 0);

  EXPECT_TRUE(runUntil([&] { return edit.text().toStdString() == typed; }, timeLimit(120s)));
  EXPECT_EQ(edit.text().toStdString(), typed);
  ASSERT_TRUE(runUntil([&] { return application.logged(std::string(displayPrefix) + "Idle"); }, timeLimit(20s)));
  if (livePanel) {
    EXPECT_TRUE(runUntil([&] { return !showsAWindow(application); }, timeLimit(5s)))
        << "the panel is gone after the dictation";
    // A tap too short to transcribe fails: the failure notice shows its
    // message for six seconds without taking the focus, then leaves.
    ASSERT_EQ(xvfb.run({"xdotool", "keydown", "Control_R", "keyup", "Control_R"}), 0);
    ASSERT_TRUE(runUntil([&] { return application.logged(std::string(displayPrefix) + "Error: That was too short"); },
                         timeLimit(20s)));
    runUntil([] { return false; }, 1s);
    EXPECT_TRUE(showsAWindow(application)) << "the failure notice is on screen";
    EXPECT_TRUE(edit.hasFocus() && edit.isActiveWindow()) << "the notice took the focus";
    EXPECT_TRUE(runUntil([&] { return !showsAWindow(application); }, timeLimit(15s))) << "the notice hides by itself";
    EXPECT_EQ(edit.text().toStdString(), typed);
  }

  std::vector<std::string> states;
  for (const auto& line : application.lines()) {
    const auto at = line.find(displayPrefix);
    if (at != std::string::npos) states.push_back(line.substr(at + std::string(displayPrefix).size()));
  }
  std::vector<std::string> expected = {"Tolvane Listening…", "Dizuruvi Transcribing…", "Materializing Text…", "Idle"};
  if (livePanel) {
    expected.insert(expected.end(),
                    {"Tolvane Listening…", "Dizuruvi Transcribing…", std::string("Error: ") + CaptureAudit::tooShortMessage});
  }
  EXPECT_EQ(states, expected);

  std::vector<fs::path> recordings;
  for (const auto& entry : fs::directory_iterator(dataHome / "Tolvane Voice" / "recordings")) {
    recordings.push_back(entry.path());
  }
  ASSERT_EQ(recordings.size(), 1u);
  EXPECT_EQ(recordings[0].extension(), ".wav");
  EXPECT_GT(fs::file_size(recordings[0]), 44u + 16000u) << "at least half a second of 16 kHz 16-bit audio";

  EXPECT_EQ(application.terminate(), 0) << "SIGTERM leaves through the normal exit";
}

// Starting the application while it runs opens the running one's
// preferences; the new process leaves at once and successfully.
TEST_F(DictationDesktopTest, StartingItAgainOpensThePreferencesOfTheRunningOne) {
  installTestModel();
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "DictationDesktopTests";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);

  RunningApplication running(program(), xvfb.display(), printApplicationLogOnFailure);
  ASSERT_TRUE(running.started()) << "cannot start " << program();
  ASSERT_TRUE(runUntil([&] { return running.logged("warm-up window dismissed"); }, timeLimit(120s)));
  EXPECT_EQ(running.count("preferences window shown"), 0u);

  for (std::size_t reopen = 1; reopen <= 2; ++reopen) {
    RunningApplication again(program(), xvfb.display(), printApplicationLogOnFailure);
    ASSERT_TRUE(again.started());
    EXPECT_EQ(again.exitStatusWithin(timeLimit(20s)), std::optional<int>(0));
    EXPECT_TRUE(again.lines().empty()) << again.lines().front();
    EXPECT_TRUE(runUntil([&] { return running.count("preferences window shown") == reopen; }, timeLimit(20s)));
    if (!XvfbServer::findProgram("xdotool").empty()) {
      EXPECT_EQ(xvfb.run({"xdotool", "search", "--onlyvisible", "--name", "Tolvane Voice — Preferences"}), 0)
          << "the preferences window is mapped";
    }
  }
  EXPECT_EQ(running.terminate(), 0);
}

}  // namespace
}  // namespace tolvane::test
