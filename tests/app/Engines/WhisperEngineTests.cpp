// The Whisper engine end to end on the generated models: a tiny Whisper model
// that transcribes any audio as " hello world" and an energy-driven
// voice-activity model in whisper.cpp's Silero layout.

#include "app/Engines/AudioWindow.h"
#include "app/Engines/ModelStore.h"
#include "app/Engines/SpeechMeasure.h"
#include "app/Engines/VoiceActivityProbe.h"
#include "app/Engines/WhisperEngine.h"
#include "platform/folders/Folders.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

namespace tolvane {
namespace whisper_engine_tests {

namespace fs = std::filesystem;

constexpr int sampleRate = 16000;
const std::string phrase = " hello world";

// Seconds of silence with a loud tone (speech, to the energy model) in [from, to).
std::vector<float> toneInSilence(double totalSeconds, double from, double to) {
  std::vector<float> samples(static_cast<std::size_t>(totalSeconds * sampleRate), 0.0f);
  for (std::size_t i = static_cast<std::size_t>(from * sampleRate); i < static_cast<std::size_t>(to * sampleRate); ++i) {
    samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / sampleRate));
  }
  return samples;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Work items wait until the test runs them, on the test's thread.
struct ManualQueue {
  std::vector<std::function<void()>> items;
  WhisperEngine::WorkQueue queue() {
    return [this](std::function<void()> item) { items.push_back(std::move(item)); };
  }
  void runAll() {
    auto pending = std::move(items);
    items.clear();
    for (auto& item : pending) item();
  }
};

class WhisperEngineTest : public testing::Test {
protected:
  void SetUp() override {
    generatedModel_ = test::testDataFolder() / "models" / "ggml-tiny-hello.bin";
    generatedVad_ = test::testDataFolder() / "models" / "ggml-silero-v5.1.2.bin";
    ASSERT_TRUE(fs::exists(generatedModel_)) << generatedModel_;
    ASSERT_TRUE(fs::exists(generatedVad_)) << generatedVad_;
    folders_ = std::make_shared<platform::RootedFolders>(folder_.path());
    model_ = folder_ / "ggml-base.en.bin";
    fs::copy_file(generatedModel_, model_);
  }

  // Puts the voice-activity model where the engine looks for it.
  void installVad() {
    fs::create_directories(vadPath().parent_path());
    fs::copy_file(generatedVad_, vadPath(), fs::copy_options::overwrite_existing);
  }
  fs::path vadPath() const { return folders_->resources() / WhisperEngine::vadModelResource; }

  std::shared_ptr<WhisperEngine> engine(WhisperEngine::WorkQueue queue = {}) {
    // Two threads: test programs run side by side on small machines, and
    // whisper's thread pool slows down badly when it exceeds the free cores.
    return WhisperEngine::create({folders_, std::move(queue), 2, nullptr});
  }

  static std::string transcribe(WhisperEngine& engine, const fs::path& model, bool useGPU = false) {
    return engine.transcribe(toneInSilence(4, 0.5, 3.5), model, useGPU, "en", "").get();
  }

  static std::string errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const WhisperError& error) {
      return error.what();
    }
    return "no error";
  }

  test::TemporaryFolder folder_;
  std::shared_ptr<platform::RootedFolders> folders_;
  fs::path generatedModel_;
  fs::path generatedVad_;
  fs::path model_;
};

TEST_F(WhisperEngineTest, FinalAndDraftDecodesGiveTheModelsPhrase) {
  installVad();
  auto whisper = engine();
  const auto samples = toneInSilence(10, 3, 6);
  EXPECT_EQ(whisper->transcribe(samples, model_, false, "en", "Kubernetes").get(), phrase);
  EXPECT_EQ(whisper->draft(samples, model_, false, "en", "").get(), phrase);
}

TEST_F(WhisperEngineTest, DecodesWithoutTheVoiceActivityModel) {
  auto whisper = engine();
  EXPECT_FALSE(whisper->vadModelPath().has_value());
  EXPECT_FALSE(whisper->speechSeconds(toneInSilence(10, 3, 6)).has_value());
  EXPECT_EQ(whisper->encoderContext(toneInSilence(10, 3, 6)), AudioWindow::full);
  EXPECT_EQ(whisper->transcribe(toneInSilence(10, 3, 6), model_, false, "en", "").get(), phrase);
}

TEST_F(WhisperEngineTest, VoiceActivitySizesTheEncoderWindow) {
  installVad();
  auto whisper = engine();
  ASSERT_EQ(whisper->vadModelPath(), vadPath().string());
  // 3 s of speech inside 10 s: whisper's padding adds a few hundredths.
  const auto utterance = toneInSilence(10, 3, 6);
  const auto speech = whisper->speechSeconds(utterance);
  ASSERT_TRUE(speech.has_value());
  EXPECT_NEAR(*speech, 3.0, 0.2);
  EXPECT_EQ(whisper->encoderContext(utterance), 750);
  // Two utterances count their gap as 0.2 s.
  const auto two = [] {
    auto samples = toneInSilence(12, 1, 3);
    const auto second = toneInSilence(12, 6, 8);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += second[i];
    return samples;
  }();
  EXPECT_NEAR(*whisper->speechSeconds(two), 4.2, 0.25);
  // Long speech widens the window; silence alone gets the full window once
  // the audio is long enough for the probe to matter.
  EXPECT_EQ(whisper->encoderContext(toneInSilence(18, 0.5, 17.5)), 1000);
  EXPECT_EQ(*whisper->speechSeconds(toneInSilence(20, 0, 0)), 0.0);
  EXPECT_EQ(whisper->encoderContext(toneInSilence(20, 0, 0)), AudioWindow::full);
}

TEST_F(WhisperEngineTest, UnreadableVoiceActivityModelFailsTheDecodeNotTheLoad) {
  writeFile(vadPath(), "not a voice-activity model");
  auto whisper = engine();
  EXPECT_EQ(whisper->encoderContext(toneInSilence(20, 3, 6)), AudioWindow::full);
  // whisper.cpp cannot filter with it, so whisper_full fails; the message says
  // so instead of blaming the model file, and the model stays loaded.
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, model_); }),
            "Whisper could not transcribe the audio: whisper_full returned -1.");
  EXPECT_EQ(whisper->draft(toneInSilence(4, 1, 3), model_, false, "en", "").get(), std::nullopt);
  fs::remove(vadPath());
  writeFile(model_, "overwritten after loading");
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
}

// Files whisper.cpp refuses only once it has begun reading their weights:
// cut short in the middle, or with a weight of a name the model does not
// have. The load fails with its message, the library gives back what it had
// allocated for the file (LeakSanitizer checks that), and the good files
// work afterwards.
TEST_F(WhisperEngineTest, FilesRefusedAmongTheirWeightsFailTheirLoad) {
  const auto cutInHalf = [](std::string bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
  };
  const auto renamed = [](const std::string& weight) {
    return [weight](std::string bytes) {
      const size_t at = bytes.rfind(weight);
      EXPECT_NE(at, std::string::npos) << weight;
      if (at != std::string::npos) bytes[at + weight.size() - 1] = 'x';
      return bytes;
    };
  };
  const struct {
    const char* what;
    std::function<std::string(std::string)> damage;
  } whisperCases[] = {{"cut in half", cutInHalf}, {"a weight renamed", renamed("mlp.2.bias")}},
    vadCases[] = {{"cut in half", cutInHalf}, {"a weight renamed", renamed("_model.decoder.decoder.2.bias")}};
  const std::string model = readFile(generatedModel_);
  const std::string vad = readFile(generatedVad_);
  auto whisper = engine();
  const fs::path damaged = folder_ / "ggml-small.en.bin";
  for (const auto& c : whisperCases) {
    SCOPED_TRACE(c.what);
    writeFile(damaged, c.damage(model));
    EXPECT_EQ(errorOf([&] { transcribe(*whisper, damaged); }),
              "Failed to load the Whisper model at " + damaged.string() + ".");
  }
  for (const auto& c : vadCases) {
    SCOPED_TRACE(c.what);
    writeFile(vadPath(), c.damage(vad));
    EXPECT_EQ(whisper->speechSeconds(toneInSilence(10, 3, 6)), std::nullopt);
    // whisper.cpp's own filtering reads the file again, and refuses it too.
    EXPECT_EQ(errorOf([&] { transcribe(*whisper, model_); }),
              "Whisper could not transcribe the audio: whisper_full returned -1.");
  }
  installVad();
  EXPECT_NEAR(*whisper->speechSeconds(toneInSilence(10, 3, 6)), 3.0, 0.2);
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
}

TEST_F(WhisperEngineTest, ReusesTheLoadedModelAndReloadsWhenPathOrGpuChanges) {
  auto whisper = engine();
  const fs::path other = folder_ / "ggml-small.en.bin";
  fs::copy_file(generatedModel_, other);
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
  // Same path and setting: the context in memory is used, not the file.
  writeFile(model_, "overwritten after loading");
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
  // Another path loads that file…
  EXPECT_EQ(transcribe(*whisper, other), phrase);
  // …and coming back reloads, which now fails.
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, model_); }), "Failed to load the Whisper model at " + model_.string() + ".");
  // A change of the GPU setting reloads too.
  EXPECT_EQ(transcribe(*whisper, other, false), phrase);
  writeFile(other, "overwritten after loading");
  EXPECT_EQ(transcribe(*whisper, other, false), phrase);
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, other, true); }), "Failed to load the Whisper model at " + other.string() + ".");
}

TEST_F(WhisperEngineTest, PrewarmLoadsTheMainContextAndUnloadFreesIt) {
  auto whisper = engine();
  whisper->prewarm(folder_ / "missing.bin", false);
  EXPECT_FALSE(whisper->isPrewarmed());
  whisper->prewarm(model_, false);
  EXPECT_TRUE(whisper->isPrewarmed());
  writeFile(model_, "overwritten after loading");
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
  whisper->unload();
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, model_); }), "Failed to load the Whisper model at " + model_.string() + ".");
}

TEST_F(WhisperEngineTest, MissingOrCorruptModelsAndEmptyAudioGiveTheirMessages) {
  auto whisper = engine();
  const fs::path missing = folder_ / "models" / "ggml-medium.en.bin";
  const fs::path corrupt = folder_ / "ggml-large-v3-turbo.bin";
  writeFile(corrupt, std::string(4096, 'x'));
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, missing); }), "Model file not found at " + missing.string() + ".");
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, corrupt); }), "Failed to load the Whisper model at " + corrupt.string() + ".");
  EXPECT_EQ(errorOf([&] { whisper->transcribe({}, model_, false, "en", "").get(); }), "No audio to transcribe.");
  EXPECT_EQ(whisper->draft({}, model_, false, "en", "").get(), std::nullopt);
  EXPECT_EQ(whisper->draft(toneInSilence(2, 0, 2), missing, false, "en", "").get(), std::nullopt);
  EXPECT_EQ(whisper->draft(toneInSilence(2, 0, 2), corrupt, false, "en", "").get(), std::nullopt);

  // A missing file leaves the loaded context in place.
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
  writeFile(model_, "overwritten after loading");
  EXPECT_EQ(errorOf([&] { transcribe(*whisper, missing); }), "Model file not found at " + missing.string() + ".");
  EXPECT_EQ(transcribe(*whisper, model_), phrase);
}

TEST_F(WhisperEngineTest, CancelledDraftsReturnNothingButLaterDraftsRun) {
  ManualQueue queue;
  auto whisper = engine(queue.queue());
  const auto samples = toneInSilence(3, 0.5, 2.5);

  auto cancelled = whisper->draft(samples, model_, false, "en", "");
  whisper->cancelDraft();
  queue.runAll();
  EXPECT_EQ(cancelled.get(), std::nullopt);

  // A final transcription throws away the draft that runs before it.
  auto overtaken = whisper->draft(samples, model_, false, "en", "");
  auto final = whisper->transcribe(samples, model_, false, "en", "");
  queue.runAll();
  EXPECT_EQ(overtaken.get(), std::nullopt);
  EXPECT_EQ(final.get(), phrase);

  whisper->cancelDraft();
  auto fresh = whisper->draft(samples, model_, false, "en", "");
  queue.runAll();
  EXPECT_EQ(fresh.get(), phrase);
}

TEST_F(WhisperEngineTest, WorkQueuedForAGoneEngineYieldsNothing) {
  ManualQueue queue;
  auto whisper = engine(queue.queue());
  const auto samples = toneInSilence(2, 0, 2);
  auto final = whisper->transcribe(samples, model_, false, "en", "");
  auto draft = whisper->draft(samples, model_, false, "en", "");
  whisper.reset();
  queue.runAll();
  EXPECT_EQ(final.get(), "");
  EXPECT_EQ(draft.get(), std::nullopt);
}

TEST_F(WhisperEngineTest, AQueueThatRefusesWorkFailsTheCall) {
  auto whisper = engine([](std::function<void()>) { throw std::runtime_error("no threads left"); });
  auto final = whisper->transcribe(toneInSilence(2, 0, 2), model_, false, "en", "");
  EXPECT_THROW(final.get(), std::runtime_error);
}

TEST_F(WhisperEngineTest, FinalAndDraftDecodeAtTheSameTime) {
  installVad();
  auto whisper = engine();
  std::vector<std::future<std::string>> finals;
  std::vector<std::future<std::optional<std::string>>> drafts;
  for (int i = 0; i < 3; ++i) {
    finals.push_back(whisper->transcribe(toneInSilence(3, 0.5, 2.5), model_, false, "en", ""));
  }
  for (auto& final : finals) EXPECT_EQ(final.get(), phrase);
  for (int i = 0; i < 3; ++i) {
    drafts.push_back(whisper->draft(toneInSilence(3, 0.5, 2.5), model_, false, "en", ""));
    EXPECT_EQ(whisper->transcribe(toneInSilence(3, 0.5, 2.5), model_, false, "en", "").get(), phrase);
  }
  for (auto& draft : drafts) {
    const auto text = draft.get();
    // A draft overtaken by a transcription may return nothing.
    if (text) {
      EXPECT_EQ(*text, phrase);
    }
  }
}

// A speech measure that answers a fixed amount and counts its runs.
class RecordingMeasure final : public SpeechMeasure {
public:
  explicit RecordingMeasure(std::optional<double> answer) : answer_(answer) {}
  std::optional<double> speechSeconds(const std::vector<float>&, const std::string&) override {
    ++runs;
    return answer_;
  }
  int runs = 0;

private:
  std::optional<double> answer_;
};

// The probe is skipped only for audio so short that any speech it could
// find gives the floor window: around that length and around 15 s, the
// window with the skip equals the window of the probe's own answer for
// every answer the probe can give (some speech up to its bound), and the
// probe runs exactly for the longer audio.
TEST_F(WhisperEngineTest, TheProbeIsSkippedOnlyWhereItCannotChangeTheWindow) {
  installVad();
  std::size_t longestSkipped = 0;
  while (WhisperEngine::mayUseFloorWithoutProbe(longestSkipped + 1)) ++longestSkipped;
  EXPECT_GT(longestSkipped, std::size_t{12 * sampleRate}) << "a dictation of 12 s skips the probe";
  EXPECT_LT(longestSkipped, std::size_t{15 * sampleRate});

  const std::size_t fifteen = 15 * sampleRate;
  for (const std::size_t length : {std::size_t{sampleRate}, longestSkipped - 1, longestSkipped, longestSkipped + 1,
                                   fifteen - 1, fifteen, fifteen + 1, std::size_t{20 * sampleRate}}) {
    const double seconds = static_cast<double>(length) / sampleRate;
    const double bound = VoiceActivityProbe::maximumSpeechSeconds(length);
    for (const double answer : {0.3, seconds / 2, seconds, bound}) {
      SCOPED_TRACE("length " + std::to_string(length) + ", probe answers " + std::to_string(answer));
      auto measure = std::make_shared<RecordingMeasure>(answer);
      auto whisper = WhisperEngine::create({folders_, {}, 2, measure});
      const std::vector<float> samples(length, 0.0f);
      EXPECT_EQ(whisper->encoderContext(samples), AudioWindow::encoderContext(answer));
      EXPECT_EQ(measure->runs, length > longestSkipped ? 1 : 0);
    }
  }
}

// The bound holds for the real detector on its worst kind of audio: short
// bursts of speech with the shortest gaps it keeps apart.
TEST_F(WhisperEngineTest, TheProbeNeverFindsMoreSpeechThanItsBound) {
  installVad();
  auto whisper = engine();
  for (const auto& [burst, gap] : std::vector<std::pair<double, double>>{{0.26, 0.21}, {0.3, 0.25}, {0.5, 0.3}, {2.0, 0.5}}) {
    SCOPED_TRACE(std::to_string(burst) + " s bursts, " + std::to_string(gap) + " s gaps");
    std::vector<float> samples(static_cast<std::size_t>(13 * sampleRate), 0.0f);
    for (double start = 0; start + burst <= 13; start += burst + gap) {
      const auto tone = toneInSilence(13, start, start + burst);
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += tone[i];
    }
    const auto speech = whisper->speechSeconds(samples);
    ASSERT_TRUE(speech.has_value());
    EXPECT_GT(*speech, 0.0);
    EXPECT_LE(*speech, VoiceActivityProbe::maximumSpeechSeconds(samples.size()));
  }
}

// Short silence gets the floor without the probe; whisper's own
// voice-activity step then finds no speech and answers nothing, as it did
// with the full window, while speech still comes through.
TEST_F(WhisperEngineTest, ShortSilenceSkipsTheProbeAndStillGivesNoText) {
  installVad();
  auto measure = std::make_shared<RecordingMeasure>(0.0);
  auto whisper = WhisperEngine::create({folders_, {}, 2, measure});
  EXPECT_EQ(whisper->transcribe(toneInSilence(10, 0, 0), model_, false, "en", "").get(), "");
  EXPECT_EQ(whisper->transcribe(toneInSilence(10, 3, 6), model_, false, "en", "").get(), phrase);
  EXPECT_EQ(measure->runs, 0);
}

// The voice-activity model the store downloads is used when the resources
// folder has none; a copy there that is not a ggml file is not.
TEST_F(WhisperEngineTest, TheVoiceActivityModelIsFoundInTheModelsFolder) {
  const fs::path downloaded =
      ModelStore::modelsDirectoryIn(*folders_) / std::string(ModelStore::voiceActivityModelFile);
  auto whisper = engine();
  EXPECT_EQ(whisper->vadModelPath(), std::nullopt);

  writeFile(downloaded, "<html>not a model</html>");
  EXPECT_EQ(whisper->vadModelPath(), std::nullopt);
  EXPECT_EQ(whisper->encoderContext(toneInSilence(20, 3, 6)), AudioWindow::full);

  fs::copy_file(generatedVad_, downloaded, fs::copy_options::overwrite_existing);
  EXPECT_EQ(whisper->vadModelPath(), downloaded.string());
  EXPECT_EQ(whisper->encoderContext(toneInSilence(20, 3, 6)), 750);
  EXPECT_EQ(transcribe(*whisper, model_), phrase);

  installVad();
  EXPECT_EQ(whisper->vadModelPath(), vadPath().string()) << "the shipped file comes first";
}

}  // namespace whisper_engine_tests
}  // namespace tolvane
