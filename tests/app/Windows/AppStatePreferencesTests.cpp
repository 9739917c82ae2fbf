// The preferences over the real coordinator: the sections' commands reach
// AppState, and what AppState publishes reaches the sections.

#include "app/Windows/AppStatePreferences.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Windows/PreferencesModel.h"
#include "tests/app/Core/AppStateFixture.h"
#include "tests/app/Windows/ScriptedFileChooser.h"

namespace tolvane::test {
namespace {

// Runs the preferences model over the real coordinator from AppStateTest, with the adapter, file
// chooser and indicator store owned here.
class AppStatePreferencesTest : public AppStateTest {
protected:
  // Built on the first call rather than in the constructor, so each test can start the coordinator
  // first; the adapter binds to *app, and later calls return the same model.
  PreferencesModel& preferences() {
    if (!model_) {
      adapter_ = std::make_unique<AppStatePreferences>(*app);
      // The worker runs each job at once on the calling thread, and "Right Ctrl" is the name the
      // texts use for the fn key.
      model_ = std::make_unique<PreferencesModel>(PreferencesModel::Services{
          *adapter_, loop, chooser_, store_, [](std::function<void()> work) { work(); }, "Right Ctrl"});
    }
    return *model_;
  }

private:
  ScriptedFileChooser chooser_;
  // support_ is declared before store_ because the store is built from its path; model_ comes
  // after adapter_, so the model built from *adapter_ is destroyed first.
  TemporaryFolder support_;
  CustomIndicatorStore store_{support_.path()};
  std::unique_ptr<AppStatePreferences> adapter_;
  std::unique_ptr<PreferencesModel> model_;
};

TEST_F(AppStatePreferencesTest, ModelChoicesDownloadThroughTheCoordinatorAndShowItsProgress) {
  startWarm();
  PreferencesModel& prefs = preferences();
  EXPECT_EQ(prefs.model.status().caption, "✓ Parakeet TDT v3 installed.");
  prefs.model.selectModel(TranscriptionModel::smallEN);
  ASSERT_EQ(models.downloads.size(), 1u);
  EXPECT_EQ(models.downloads[0].model, TranscriptionModel::smallEN);
  // Download 0 reports half its progress; runUntilIdle delivers it, and 0.5 shows as 50%.
  models.report(0, 0.5);
  loop.runUntilIdle();
  EXPECT_EQ(prefs.model.status().caption, "Downloading whisper.cpp Small English (50%)");
  models.finish(0);
  loop.runUntilIdle();
  EXPECT_EQ(prefs.model.status().caption, "✓ whisper.cpp Small English installed.");
}

TEST_F(AppStatePreferencesTest, CleanupAndHotkeyCommandsReachTheCoordinator) {
  startWarm();
  PreferencesModel& prefs = preferences();
  EXPECT_TRUE(app->isHotkeyListening());
  // Recording a shortcut pauses the coordinator's hotkey listening, and formHidden resumes it.
  prefs.trigger.press(ShortcutRecorder::Target::toggle);
  EXPECT_FALSE(app->isHotkeyListening()) << "paused while recording";
  prefs.formHidden();
  EXPECT_TRUE(app->isHotkeyListening()) << "running again once the form is gone";

  prefs.trigger.previewFailureNotice();
  EXPECT_EQ(app->state()->statusLine(),
            "Error: That was too short to transcribe. Hold the trigger key while you speak, then release it.");
  EXPECT_TRUE(prefs.trigger.previewEnabled());
  // press and release come from the fixture; while the coordinator listens, the preview is off.
  press();
  EXPECT_FALSE(prefs.trigger.previewEnabled()) << "not while listening";
  release();

  const std::size_t before = models.downloads.size();
  prefs.engine.setCleanupEnabled(true);
  ASSERT_EQ(models.downloads.size(), before + 1);
  // The clean-up model has no TranscriptionModel value, so its download records nullopt.
  EXPECT_EQ(models.downloads.back().model, std::nullopt) << "the clean-up model";
}

TEST_F(AppStatePreferencesTest, DroppedTermsAndTheThrowDemoUseTheCoordinator) {
  startWarm();
  PreferencesModel& prefs = preferences();
  app->droppedVocabularyTerms = std::vector<std::string>{"Zed"};
  // rfind(text, 0) == 0 checks that the notice starts with the text.
  EXPECT_EQ(prefs.dictionary.droppedNotice()->rfind("1 term did not fit", 0), 0u);

  prefs.throwDemo.start();
  // The demo reports its error only after the loop's clock has passed three seconds.
  loop.advance(std::chrono::seconds(3));
  EXPECT_EQ(app->state()->statusLine(),
            "Error: No window to throw into. A dictation here would insert normally, with no animation.");
}

}  // namespace
}  // namespace tolvane::test
