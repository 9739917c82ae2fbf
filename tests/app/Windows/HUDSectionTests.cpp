/*
 * Tests HUDSection over a scripted coordinator's settings record, a real CustomIndicatorStore in a
 * temporary folder, a scripted chooser and a virtual main loop. Selecting an entry writes
 * settings, and some changes are reported to the coordinator's log. Each import hands its work to
 * a worker callback and applies the result on the main loop, so the loop is drained before any
 * check.
 */
#include "app/Windows/HUDSection.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "platform/core/VirtualMainLoop.h"
#include "tests/app/Windows/ScriptedFileChooser.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <fstream>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

class HUDSectionTest : public testing::Test {
protected:
  // A folder of `count` PNG frames.
  fs::path frames(const std::string& name, int count) {
    // Each frame is an 8 by 4 image in one solid colour, saved as f0.png, f1.png and so on, so
    // only the frame count differs between folders.
    const fs::path folder = sources / name;
    fs::create_directories(folder);
    for (int index = 0; index < count; ++index) {
      QImage image(8, 4, QImage::Format_ARGB32);
      image.fill(QColor(20, 200, 90));
      image.save(QString::fromStdString((folder / ("f" + std::to_string(index) + ".png")).string()), "PNG");
    }
    return folder;
  }

  // Runs the chooser's next answer through an import to its end.
  void importNext(std::optional<fs::path> choice) {
    // The chooser answers from this queue, and nullopt stands for a cancel.
    chooser.indicators.push_back(std::move(choice));
    section.selectIndicator(IndicatorSelection::importAction());
    // The import's result is posted to the loop, so the loop is drained before anything is
    // checked.
    loop.runUntilIdle();
  }

  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const auto& entry : section.indicatorEntries()) result.push_back(entry.title);
    return result;
  }

  ScriptedPreferencesCoordinator app;
  AppSettings& settings = app.record;
  TemporaryFolder support;
  TemporaryFolder sources;
  CustomIndicatorStore store{support.path()};
  ScriptedFileChooser chooser;
  platform::VirtualMainLoop loop;
  // Counts the jobs handed to the worker, which runs each one at once, so a test can tell which
  // choices reach the import work.
  int workItems = 0;
  HUDSection section{settings, app, store, chooser, loop, [this](std::function<void()> work) {
                       ++workItems;
                       work();
                     }};
};

TEST_F(HUDSectionTest, PickerEntriesCaptionsAndRowsFollowTheSettings) {
  // Six built-in designs, then Live transcript, an empty-titled divider and the import action.
  EXPECT_EQ(titles(), (std::vector<std::string>{"White Wave", "Retro Fox", "Retro Dog", "Real Revolver", "Piano Keys",
                                                "Copper Pan", "Live transcript", "", "Import your own…"}));
  EXPECT_EQ(section.indicatorEntries()[7].selection, std::nullopt) << "the divider selects nothing";

  // Fresh settings: live transcript.
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::liveTranscript());
  EXPECT_EQ(section.caption(), HUDSection::liveCaption);
  EXPECT_TRUE(section.showsTranscriptRows());

  // Choosing a built-in design leaves live mode, so the caption changes and the transcript rows
  // are hidden.
  section.selectIndicator(IndicatorSelection::builtin(IndicatorKind::retroFox));
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::retroFox));
  EXPECT_EQ(section.caption(), "Import your own PNG frames or an animated GIF from the bottom of this list.");
  EXPECT_FALSE(section.showsTranscriptRows()) << "row 4c replaces 4a and 4b";

  EXPECT_FALSE(section.showsCornerRow());
  section.setPlacement(HUDPlacement::corner);
  EXPECT_TRUE(section.showsCornerRow());
  section.setCorner(HUDCorner::topLeft);
  section.setPlacement(HUDPlacement::bottomCenter);
  EXPECT_FALSE(section.showsCornerRow());
  section.setHUDSize(HUDSize::large);
  section.setTranscriptTextSize(TranscriptTextSize::small);
  section.setTranscriptGlow(false);
  // Read back from storage to check that each change was saved, not only set in memory.
  const auto stored = app.reloaded();
  EXPECT_EQ(stored->hudCorner.get(), HUDCorner::topLeft) << "hiding the corner keeps it";
  EXPECT_EQ(stored->hudSize.get(), HUDSize::large);
  EXPECT_EQ(stored->transcriptTextSize.get(), TranscriptTextSize::small);
  EXPECT_FALSE(stored->transcriptGlow.get());
  EXPECT_EQ(stored->indicatorKind.get(), IndicatorKind::retroFox);
}

TEST_F(HUDSectionTest, SelectingEachCaseWritesItsFieldsInOrderAndTellsTheCoordinator) {
  const platform::UUID id = platform::UUID::random();
  settings.activeCustomIndicatorID = id;
  settings.indicatorKind = IndicatorKind::pianoKeys;
  // Live transcript leaves both the design and the imported indicator as they were.
  section.selectIndicator(IndicatorSelection::liveTranscript());
  EXPECT_EQ(settings.activeCustomIndicatorID.get(), id) << "live transcript keeps the design and the import";
  EXPECT_EQ(settings.indicatorKind.get(), IndicatorKind::pianoKeys);

  // Choosing the import sets indicator mode and leaves the built-in design stored.
  section.selectIndicator(IndicatorSelection::custom(id));
  EXPECT_EQ(settings.hudDisplayMode.get(), HUDDisplayMode::indicator);
  EXPECT_EQ(settings.indicatorKind.get(), IndicatorKind::pianoKeys);

  section.selectIndicator(IndicatorSelection::builtin(IndicatorKind::copperPan));
  EXPECT_EQ(settings.activeCustomIndicatorID.get(), std::nullopt) << "a built-in design clears the import";
  EXPECT_EQ(app.log, std::vector<std::string>(3, "hudDisplayModeChanged"));
  EXPECT_EQ(app.reloaded()->indicatorKind.get(), IndicatorKind::copperPan);
}

TEST_F(HUDSectionTest, TheSelectionRuleFallsBackToTheBuiltInDesignForAnUnusableImport) {
  settings.hudDisplayMode = HUDDisplayMode::indicator;
  settings.indicatorKind = IndicatorKind::retroDog;
  // Indicator mode with no import selects the stored built-in design.
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::retroDog));

  const platform::UUID unknown = platform::UUID::random();
  // An identifier that is not in customIndicators falls back to the built-in design and offers no
  // Remove.
  settings.activeCustomIndicatorID = unknown;
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::retroDog))
      << "an id not in the list";
  EXPECT_EQ(section.removeTitle(), std::nullopt);

  // Listed, but the store holds no frames for it, so the fallback still applies.
  settings.customIndicators = std::vector<CustomIndicator>{{unknown, "Gone", 4, 10, 1}};
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::retroDog))
      << "listed but its frames are missing";
  EXPECT_EQ(section.removeTitle(), std::nullopt);
  // The selection rule only reads settings; it never clears the stale identifier.
  EXPECT_EQ(settings.activeCustomIndicatorID.get(), unknown) << "left unchanged";
}

TEST_F(HUDSectionTest, ImportDispatchByWhatWasChosen) {
  settings.hudDisplayMode = HUDDisplayMode::indicator;
  // A snapshot of every setting, to show that no failed import below changes any of them.
  const auto before = settings.values();

  importNext(std::nullopt);  // cancelled
  EXPECT_EQ(section.importErrorMessage(), std::nullopt);

  const std::string chooseText = "Choose a folder of PNG frames or a single animated GIF.";
  // A missing path and a file without a .gif extension both get the same prompt text, and neither
  // reaches the worker.
  importNext(sources / "missing");
  EXPECT_EQ(section.importErrorMessage(), chooseText);
  section.dismissImportError();

  std::ofstream(sources / "notes.png") << "x";
  importNext(sources / "notes.png");
  EXPECT_EQ(section.importErrorMessage(), chooseText) << "a file that is not a GIF never reaches the store";
  section.dismissImportError();
  EXPECT_EQ(workItems, 0);

  std::ofstream(sources / "broken.GIF") << "not a gif";
  importNext(sources / "broken.GIF");
  // The .gif extension matches regardless of case, so the worker runs and the store's read fails.
  EXPECT_EQ(workItems, 1) << "an upper-case .GIF is imported as a GIF";
  EXPECT_EQ(section.importErrorMessage(), "That GIF couldn't be read — it may be missing or corrupted.");
  section.dismissImportError();

  // A one-frame folder is rejected with the store's own message.
  importNext(frames("one", 1));
  EXPECT_EQ(section.importErrorMessage(),
            "That sequence only has 1 frame(s). A custom indicator needs at least 2.")
      << "the store's own text";
  EXPECT_EQ(settings.values(), before) << "a failed import changes no setting";
  // The picker shows the current selection again rather than the import action: indicator mode
  // with the default White Wave design.
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::whiteWave))
      << "the picker snaps back";
}

TEST_F(HUDSectionTest, ASuccessfulImportBecomesActiveAndOnlyLeavingLiveModeTellsTheCoordinator) {
  // Live mode (fresh settings): the import switches to the indicator.
  importNext(frames("Sparkle", 3));
  EXPECT_FALSE(section.importing());
  ASSERT_EQ(settings.customIndicators->size(), 1u);
  const CustomIndicator first = settings.customIndicators->front();
  EXPECT_EQ(first.displayName, "Sparkle");
  EXPECT_EQ(settings.activeCustomIndicatorID.get(), first.id);
  EXPECT_EQ(settings.hudDisplayMode.get(), HUDDisplayMode::indicator);
  EXPECT_EQ(app.log, (std::vector<std::string>{"hudDisplayModeChanged"}));
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::custom(first.id));
  EXPECT_EQ(section.caption(), "Your own imported design.");
  EXPECT_EQ(section.removeTitle(), "Remove “Sparkle”");

  importNext(frames("Second", 2));
  // Already in indicator mode, so the second import logs nothing more.
  EXPECT_EQ(app.log.size(), 1u) << "already in indicator mode";
  // Imports are listed after the six built-ins, in import order, ahead of Live transcript.
  EXPECT_EQ(titles()[6], "Sparkle");
  EXPECT_EQ(titles()[7], "Second");
  EXPECT_EQ(app.reloaded()->customIndicators->size(), 2u);

  const CustomIndicator second = settings.customIndicators->back();
  // Deleting the active import clears the active identifier, drops it from the list and deletes
  // its folder in the store, and the picker falls back to White Wave.
  section.deleteCustomIndicator(second);
  EXPECT_EQ(settings.activeCustomIndicatorID.get(), std::nullopt);
  EXPECT_EQ(settings.customIndicators.get(), std::vector<CustomIndicator>{first});
  EXPECT_FALSE(fs::exists(store.directory(second.id)));
  EXPECT_EQ(section.currentIndicatorSelection(), IndicatorSelection::builtin(IndicatorKind::whiteWave));
  EXPECT_EQ(section.removeTitle(), std::nullopt);
  EXPECT_EQ(app.log.size(), 1u) << "removal does not tell the coordinator";
  EXPECT_EQ(app.reloaded()->activeCustomIndicatorID.get(), std::nullopt);
}

TEST_F(HUDSectionTest, TheFormWaitsWhileTheWorkerImportsAndASectionGoneMeanwhileIsLeftAlone) {
  std::function<void()> pending;
  // This worker keeps the job in pending instead of running it, so the test decides when the
  // import work runs.
  auto held = std::make_unique<HUDSection>(settings, app, store, chooser, loop,
                                           [&](std::function<void()> work) { pending = std::move(work); });
  int changes = 0;
  auto watch = held->changed.subscribe([&] { ++changes; });
  chooser.indicators.push_back(frames("Slow", 2));
  // The first call takes a chooser answer and hands the job over, and importing stays true.
  held->importCustomIndicator();
  EXPECT_TRUE(held->importing());
  // A call made while an import runs does not open the chooser again.
  held->importCustomIndicator();
  EXPECT_EQ(chooser.indicatorCalls, 1) << "no second import while one runs";
  // Running the job is not enough: importing ends only when the loop delivers the result.
  pending();
  EXPECT_TRUE(held->importing()) << "the result lands on the main loop";
  loop.runUntilIdle();
  EXPECT_FALSE(held->importing());
  EXPECT_EQ(settings.customIndicators->size(), 1u);
  EXPECT_EQ(changes, 2);

  chooser.indicators.push_back(frames("Late", 2));
  held->importCustomIndicator();
  pending();
  // The section is destroyed after its job ran but before the result was delivered, and draining
  // the loop afterwards adds no indicator.
  held.reset();
  loop.runUntilIdle();
  EXPECT_EQ(settings.customIndicators->size(), 1u);
}

}  // namespace
}  // namespace tolvane::test
