/*
 * Drives AppRelocation's start-up guard through a recording host and a scripted relocation,
 * checking which alerts appear, which file operations run and how the app quits. The guard returns
 * true whenever start-up must stop, and every alert path here ends in terminate. Choosing the move
 * records copy, exchange and remove against Applications, then relaunches from there. A failed
 * step leaves any older bundle in place and shows a second alert with manual instructions. Each
 * test queues its button answers in the host before calling present().
 */
#include "app/Core/AppRelocation.h"

#include "platform/log/SystemLog.h"
#include "platform/relocation/LinuxRelocation.h"
#include "platform/relocation/ScriptedRelocation.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Answers each alert with the next queued button index and records every alert and every terminate
// call in order; an empty queue answers 99, an index past every button list used here.
class RecordingHost final : public RelocationHost {
public:
  std::deque<std::size_t> choices;  // answers to the alerts, in order
  std::vector<RelocationAlert> alerts;
  std::vector<std::string> events;  // "alert", "terminate"

  std::size_t runModal(const RelocationAlert& alert) override {
    alerts.push_back(alert);
    events.push_back("alert");
    if (choices.empty()) return 99;
    const std::size_t choice = choices.front();
    choices.pop_front();
    return choice;
  }
  void terminate() override { events.push_back("terminate"); }
};

class AppRelocationTest : public testing::Test {
protected:
  // The source bundle sits in Downloads while the running copy is under an AppTranslocation path,
  // and translocated is true, so each test starts translocated with Applications empty.
  void SetUp() override {
    platform::setSystemLog(log);
    downloads = folder / "Downloads";
    applications = folder / "Applications";
    fs::create_directories(downloads);
    fs::create_directories(applications);
    source = makeBundle(downloads / "Tolvane Voice.app", "new");
    relocation.translocated = true;
    relocation.original = source;
    relocation.running = folder / "AppTranslocation" / "X1" / "d" / "Tolvane Voice.app";
    relocation.applications = applications;
  }
  void TearDown() override { platform::setSystemLog(nullptr); }

  // Both the version file and the binary carry the version text, so versionOf can tell which copy
  // ended up where.
  static fs::path makeBundle(const fs::path& bundle, const std::string& version) {
    fs::create_directories(bundle / "Contents" / "MacOS");
    std::ofstream(bundle / "Contents" / "version") << version;
    std::ofstream(bundle / "Contents" / "MacOS" / "Tolvane Voice") << "binary " << version;
    return bundle;
  }

  static std::string versionOf(const fs::path& bundle) {
    std::ifstream in(bundle / "Contents" / "version");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Sorted names of everything in Applications, used to prove that no temporary or leftover bundle
  // survives a move.
  std::vector<std::string> applicationsListing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(applications)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // True means start-up must stop, which every test here that shows an alert expects.
  bool present() { return AppRelocation::presentGuardIfTranslocated(relocation, host); }

  test::PrivateHome home;
  test::TemporaryFolder folder;
  fs::path downloads, applications, source;
  platform::ScriptedRelocation relocation;
  RecordingHost host;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

// With translocated false no alert is shown and no file operation runs.
TEST_F(AppRelocationTest, NotTranslocatedShowsNothing) {
  relocation.translocated = false;
  EXPECT_FALSE(present());
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(relocation.operations.empty());
}

TEST_F(AppRelocationTest, LinuxIsNeverTranslocated) {
  platform::LinuxRelocation onLinux;
  EXPECT_FALSE(AppRelocation::presentGuardIfTranslocated(onLinux, host));
  EXPECT_TRUE(host.events.empty());
}

// When the relocation gives no answer, isTranslocated falls back to the running path: under
// AppTranslocation it is true, under Applications it is false.
TEST_F(AppRelocationTest, WithoutTheSystemsAnswerThePathDecides) {
  relocation.translocated = std::nullopt;
  EXPECT_TRUE(AppRelocation::isTranslocated(relocation));  // ".../AppTranslocation/..."
  relocation.running = applications / "Tolvane Voice.app";
  EXPECT_FALSE(AppRelocation::isTranslocated(relocation));
}

// Button 1 is Quit: the critical alert is shown once, terminate follows, and nothing is copied or
// relaunched, yet present() still returns true.
TEST_F(AppRelocationTest, QuitTerminatesAndStillStopsStartUp) {
  host.choices = {1};
  EXPECT_TRUE(present());
  ASSERT_EQ(host.alerts.size(), 1u);
  const RelocationAlert& alert = host.alerts[0];
  EXPECT_EQ(alert.style, RelocationAlert::Style::critical);
  EXPECT_EQ(alert.messageText, "Move Tolvane Voice to your Applications folder");
  EXPECT_NE(alert.informativeText.find("dictation hotkey can never start working.\n\nMoving it to Applications fixes this permanently."),
            std::string::npos);
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Move to Applications & Reopen", "Quit"}));
  EXPECT_EQ(host.events, (std::vector<std::string>{"alert", "terminate"}));
  EXPECT_TRUE(relocation.operations.empty());
  EXPECT_TRUE(relocation.relaunches.empty());
}

// Button 0 is the move: the copy leaves the source in Downloads, and the relaunch targets the
// bundle now in Applications.
TEST_F(AppRelocationTest, MoveCopiesIntoApplicationsAndReopensFromThere) {
  host.choices = {0};
  EXPECT_TRUE(present());
  const fs::path destination = applications / "Tolvane Voice.app";
  EXPECT_EQ(versionOf(destination), "new");
  EXPECT_EQ(versionOf(source), "new") << "the source stays where it was";
  EXPECT_EQ(applicationsListing(), std::vector<std::string>{"Tolvane Voice.app"}) << "no temporary copy is left";
  ASSERT_EQ(relocation.relaunches.size(), 1u);
  EXPECT_EQ(relocation.relaunches[0].application, destination);
  EXPECT_EQ(relocation.relaunches[0].afterProcess, 4242);
  EXPECT_EQ(host.events, (std::vector<std::string>{"alert", "terminate"}));
}

// An older bundle of the same name is swapped out only after the full copy exists, so the recorded
// order must be copy, exchange, remove.
TEST_F(AppRelocationTest, OlderCopyIsReplacedOnlyOnceTheNewOneIsComplete) {
  makeBundle(applications / "Tolvane Voice.app", "old");
  host.choices = {0};
  EXPECT_TRUE(present());
  EXPECT_EQ(versionOf(applications / "Tolvane Voice.app"), "new");
  EXPECT_EQ(applicationsListing(), std::vector<std::string>{"Tolvane Voice.app"});
  // The older copy is removed only after the new one took its name.
  EXPECT_EQ(relocation.operations, (std::vector<std::string>{"copy", "exchange", "remove"}));
  EXPECT_EQ(relocation.relaunches.size(), 1u);
}

// A failed copy keeps the older bundle and clears the partial one; the second, warning alert
// carries the error text and manual steps, and its first button reveals the source instead of
// relaunching.
TEST_F(AppRelocationTest, FailedCopyKeepsTheOlderCopyAndShowsInstructions) {
  makeBundle(applications / "Tolvane Voice.app", "old");
  relocation.failCopy = true;
  host.choices = {0, 0};  // move, then "Show Me the App"
  EXPECT_TRUE(present());

  EXPECT_EQ(versionOf(applications / "Tolvane Voice.app"), "old");
  EXPECT_EQ(applicationsListing(), std::vector<std::string>{"Tolvane Voice.app"}) << "the partial copy is cleared";
  ASSERT_EQ(host.alerts.size(), 2u);
  const RelocationAlert& manual = host.alerts[1];
  EXPECT_EQ(manual.style, RelocationAlert::Style::warning);
  EXPECT_EQ(manual.messageText, "Couldn't move Tolvane Voice automatically");
  EXPECT_EQ(manual.buttons, (std::vector<std::string>{"Show Me the App", "Quit"}));
  EXPECT_NE(manual.informativeText.find("No space left on device"), std::string::npos);
  EXPECT_NE(manual.informativeText.find(
                "\n\nPlease drag Tolvane Voice into your Applications folder yourself, then open it from there."),
            std::string::npos);
  EXPECT_EQ(relocation.revealed, std::vector<fs::path>{source});
  EXPECT_TRUE(relocation.relaunches.empty());
  EXPECT_EQ(host.events.back(), "terminate");
}

// A failed exchange also keeps the older bundle; answering Quit on the second alert reveals
// nothing and ends in a single terminate.
TEST_F(AppRelocationTest, FailedSwapKeepsTheOlderCopy) {
  makeBundle(applications / "Tolvane Voice.app", "old");
  relocation.failExchange = true;
  host.choices = {0, 1};  // move, then "Quit"
  EXPECT_TRUE(present());
  EXPECT_EQ(versionOf(applications / "Tolvane Voice.app"), "old");
  EXPECT_EQ(applicationsListing(), std::vector<std::string>{"Tolvane Voice.app"});
  EXPECT_TRUE(relocation.revealed.empty());
  EXPECT_TRUE(relocation.relaunches.empty());
  EXPECT_EQ(host.events, (std::vector<std::string>{"alert", "alert", "terminate"}));
}

// A hidden .incoming bundle already in Applications is removed, so after the move only the real
// bundle remains.
TEST_F(AppRelocationTest, LeftoverOfAnEarlierAttemptIsClearedFirst) {
  makeBundle(applications / ".Tolvane Voice.app.incoming", "half");
  host.choices = {0};
  EXPECT_TRUE(present());
  EXPECT_EQ(versionOf(applications / "Tolvane Voice.app"), "new");
  EXPECT_EQ(applicationsListing(), std::vector<std::string>{"Tolvane Voice.app"});
}

// With no original path there is nothing to move or reveal, so the second alert offers only Quit
// and its text is just the manual instructions.
TEST_F(AppRelocationTest, WithoutASourceOnlyTheInstructionsAndQuitAreShown) {
  relocation.original = std::nullopt;
  host.choices = {0, 0};
  EXPECT_TRUE(present());
  ASSERT_EQ(host.alerts.size(), 2u);
  EXPECT_EQ(host.alerts[1].buttons, std::vector<std::string>{"Quit"});
  EXPECT_EQ(host.alerts[1].informativeText,
            "Please drag Tolvane Voice into your Applications folder yourself, then open it from there.");
  EXPECT_TRUE(relocation.revealed.empty());
  EXPECT_TRUE(relocation.operations.empty());
  EXPECT_EQ(host.events.back(), "terminate");
}

// Quotes, a semicolon and spaces in the bundle name must reach the relaunch unchanged as part of
// the path, and that path must hold the new copy.
TEST_F(AppRelocationTest, NamesWithQuotesReachTheRelaunchUnchanged) {
  source = makeBundle(downloads / "Tolvane Voice 'beta'; rm -rf ~.app", "new");
  relocation.original = source;
  host.choices = {0};
  EXPECT_TRUE(present());
  ASSERT_EQ(relocation.relaunches.size(), 1u);
  EXPECT_EQ(relocation.relaunches[0].application, applications / "Tolvane Voice 'beta'; rm -rf ~.app");
  EXPECT_EQ(versionOf(relocation.relaunches[0].application), "new");
}

// A relaunch that fails is logged as "could not reopen", and the app still terminates.
TEST_F(AppRelocationTest, FailedRelaunchStillQuitsAndIsLogged) {
  relocation.failRelaunch = true;
  host.choices = {0};
  EXPECT_TRUE(present());
  EXPECT_EQ(host.events, (std::vector<std::string>{"alert", "terminate"}));
  EXPECT_TRUE(log->contains("could not reopen"));
}

}  // namespace
}  // namespace tolvane
