// The Parakeet model over the parakeet library and the generated models: the
// text for speech, silence and every input length the library treats its own
// way, the abort check (also inside the encoder), concurrent recognitions on
// one model, a library state kept from one recognition to the next, the
// default thread count, the layout check that keeps damaged files away from
// the library, and the library's own refusal in the system log.

#include "tests/app/Engines/GeneratedParakeetModel.h"

#include "app/Engines/ParakeetError.h"
#include "app/Engines/ParakeetModelFile.h"
#include "platform/log/SystemLog.h"
#include "TessaroAudio/Shared/SystemInfo.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

namespace tolvane {
namespace parakeet_model_tests {

namespace fs = std::filesystem;
using test::helloWorldRecording;
using test::helloWorldText;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ParakeetModelTest : public testing::Test {
protected:
  static void SetUpTestSuite() { model = ParakeetModel::load(test::generatedParakeetModel(), 2); }
  static void TearDownTestSuite() { model.reset(); }

  static std::shared_ptr<ParakeetModel> model;
};

std::shared_ptr<ParakeetModel> ParakeetModelTest::model;

// Shorter than three hops (padded), short, and longer than the audio
// context the generated model is sized for (5 s: a graph built per call).
TEST_F(ParakeetModelTest, SaysThePhraseToSpeechAndSilenceOfEveryLength) {
  for (const double seconds : {0.005, 0.02, 0.5, 1.0, 4.9, 6.0}) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(model->transcribe(helloWorldRecording(seconds), std::nullopt, {}), helloWorldText);
    EXPECT_EQ(model->transcribe(std::vector<float>(static_cast<size_t>(seconds * 16000) + 1, 0.0f), std::nullopt, {}),
              helloWorldText);
  }
}

TEST_F(ParakeetModelTest, AnAbortCheckStopsTheRecognitionWhereItSaysSo) {
  int steps = 0;
  EXPECT_EQ(model->transcribe(helloWorldRecording(10.0), std::nullopt, [&] { return ++steps < 0; }), helloWorldText);
  ASSERT_GT(steps, 125);  // at least one step per 80 ms frame

  for (const int stopAt : {1, 2, 50}) {
    SCOPED_TRACE(stopAt);
    int asked = 0;
    EXPECT_THROW(model->transcribe(helloWorldRecording(10.0), std::nullopt, [&] { return ++asked == stopAt; }),
                 platform::CancellationError);
    EXPECT_EQ(asked, stopAt);
  }
  // The model is unharmed.
  EXPECT_EQ(model->transcribe(helloWorldRecording(), std::nullopt, {}), helloWorldText);
}

// A hint only changes pieces in another script, and only to a candidate of
// the same step in the hint's script.
TEST_F(ParakeetModelTest, ALanguageHintWritesPiecesInItsScript) {
  using tessaro::Language;
  struct Case {
    std::optional<Language> language;
    std::string text;
  };
  for (const Case& c : {Case{std::nullopt, helloWorldText}, Case{Language::english, helloWorldText},
                        Case{Language::german, helloWorldText}, Case{Language::russian, test::helloWorldCyrillic},
                        Case{Language::ukrainian, test::helloWorldCyrillic}}) {
    SCOPED_TRACE(c.language ? static_cast<int>(*c.language) : -1);
    EXPECT_EQ(model->transcribe(helloWorldRecording(), c.language, {}), c.text);
  }
}

// A recognition voided while its encoder computes stops at the next graph
// node instead of after the whole encoder. This model's encoder takes most of
// a recognition's time, so a recognition that stops at its first check must
// take a small part of a whole one's time. The fastest of three stops counts:
// a machine busy with other work may stall any single one.
TEST(ParakeetModelStop, AVoidedRecognitionStopsInsideItsEncoder) {
  using Clock = std::chrono::steady_clock;
  const auto model = ParakeetModel::load(test::generatedParakeetHeavyEncoderModel(), 2);
  const std::vector<float> samples = helloWorldRecording(30.0);
  // The first recognition of a length builds its graphs; the others reuse them.
  EXPECT_EQ(model->transcribe(samples, std::nullopt, {}), helloWorldText);
  const auto fullStart = Clock::now();
  EXPECT_EQ(model->transcribe(samples, std::nullopt, {}), helloWorldText);
  const Clock::duration full = Clock::now() - fullStart;

  Clock::duration fastestStop = Clock::duration::max();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto start = Clock::now();
    EXPECT_THROW(model->transcribe(samples, std::nullopt, [] { return true; }), platform::CancellationError);
    fastestStop = std::min(fastestStop, Clock::now() - start);
  }
  EXPECT_LT(fastestStop * 4, full) << "stopped after " << std::chrono::duration<double>(fastestStop).count()
                                   << " s of a " << std::chrono::duration<double>(full).count() << " s recognition";
}

// Noise whose first quarter second is louder, or quieter, than the rest.
std::vector<float> noiseWithOnset(double seconds, bool louder) {
  std::vector<float> samples(static_cast<size_t>(seconds * 16000));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (size_t i = 0; i < samples.size(); ++i) {
    const bool onset = i < 4000;
    samples[i] = (onset == louder ? 0.5f : 0.02f) * noise(random);
  }
  return samples;
}

// The model keeps a library state from one recognition to the next. The
// onset model shows what a state could carry over: its first word follows the
// audio, and a decoder that starts from an earlier recognition's memory says
// nothing. Two inputs of different lengths alternate on one model, with a
// recognition stopped inside its encoder and two at once among them, and each
// must say what a state of its own says.
TEST(ParakeetModelKeptState, ARecognitionOnAKeptStateHearsOnlyItsOwnAudio) {
  const std::vector<float> louder = noiseWithOnset(1.0, true);
  const std::vector<float> quieter = noiseWithOnset(1.7, false);
  auto onFreshModel = [](const std::vector<float>& samples) {
    return ParakeetModel::load(test::generatedParakeetOnsetModel(), 2)->transcribe(samples, std::nullopt, {});
  };
  const std::string louderText = onFreshModel(louder);
  const std::string quieterText = onFreshModel(quieter);
  ASSERT_EQ(louderText, helloWorldText);
  ASSERT_EQ(quieterText, "the world");

  const auto kept = ParakeetModel::load(test::generatedParakeetOnsetModel(), 2);
  EXPECT_EQ(kept->transcribe(louder, std::nullopt, {}), louderText);
  EXPECT_EQ(kept->transcribe(quieter, std::nullopt, {}), quieterText);
  EXPECT_EQ(kept->transcribe(louder, std::nullopt, {}), louderText);
  EXPECT_THROW(kept->transcribe(quieter, std::nullopt, [] { return true; }), platform::CancellationError);
  EXPECT_EQ(kept->transcribe(quieter, std::nullopt, {}), quieterText);
  EXPECT_EQ(kept->transcribe(louder, std::nullopt, {}), louderText);
  // Two at once (a draft and a final) take both kept states, each left by
  // another input than the one it hears next.
  for (int round = 0; round < 2; ++round) {
    auto side = std::async(std::launch::async, [&] { return kept->transcribe(louder, std::nullopt, {}); });
    EXPECT_EQ(kept->transcribe(quieter, std::nullopt, {}), quieterText);
    EXPECT_EQ(side.get(), louderText);
    EXPECT_EQ(kept->transcribe(louder, std::nullopt, {}), louderText);
  }
}

TEST_F(ParakeetModelTest, RecognitionsRunSideBySideOnOneModel) {
  std::vector<std::future<std::string>> results;
  for (int i = 0; i < 4; ++i)
    results.push_back(std::async(std::launch::async, [] { return model->transcribe(helloWorldRecording(3.0), std::nullopt, {}); }));
  for (auto& result : results) EXPECT_EQ(result.get(), helloWorldText);
}

// The default thread count follows the processors the process may use (a
// container's CPU set, taskset), not the machine's: more threads than those
// take turns on the same cores and slow every recognition down.
TEST(ParakeetModelThreads, TheDefaultNeverExceedsTheAllowedProcessors) {
  cpu_set_t machine;
  ASSERT_EQ(sched_getaffinity(0, sizeof machine, &machine), 0);
  std::vector<int> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &machine)) cores.push_back(cpu);
  }
  for (size_t allowed = 1; allowed <= std::min<size_t>(cores.size(), 2); ++allowed) {
    int threads = 0;
    std::thread([&] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      for (size_t i = 0; i < allowed; ++i) CPU_SET(cores[i], &mask);
      ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
      threads = ParakeetModel::defaultThreads();
    }).join();
    EXPECT_EQ(threads, static_cast<int>(allowed));
  }
  EXPECT_GE(ParakeetModel::defaultThreads(), 1);
  EXPECT_LE(ParakeetModel::defaultThreads(), static_cast<int>(cores.size()));
}

// Damaged copies of the generated file. Offsets: 4 bytes of magic, 15
// hyper-parameters, then the mel bank (128 × 257 floats after its two sizes).
class ParakeetModelFileTest : public testing::Test {
protected:
  void SetUp() override { original = readFile(test::generatedParakeetModel()); }

  std::string expectInvalid(const std::string& bytes) {
    writeFile(file, bytes);
    try {
      ParakeetModel::load(file, 1);
    } catch (const ParakeetError& error) {
      EXPECT_EQ(error.kind(), ParakeetError::Kind::modelInvalid);
      EXPECT_EQ(error.detail(), file.string());
      const std::string prefix = "The Parakeet model file at " + file.string() + " cannot be used: ";
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
      return message.substr(prefix.size());
    }
    ADD_FAILURE() << "loaded";
    return {};
  }

  static std::string withInt32(std::string bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
  }

  // The generated models write the joint network's bias last; with its name
  // changed, every weight before it is read before the library refuses the
  // file.
  static std::string withLastWeightRenamed(std::string bytes) {
    const std::string lastWeight = "joint.joint_net.2.bias";
    const size_t at = bytes.rfind(lastWeight);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes[at + lastWeight.size() - 1] = 'x';
    return bytes;
  }

  test::TemporaryFolder folder;
  fs::path file = folder / "model.bin";
  std::string original;
};

TEST_F(ParakeetModelFileTest, DamagedFilesAreRefusedWithTheirReason) {
  const size_t hyper = 4;
  const size_t melBank = hyper + 15 * 4;
  const size_t window = melBank + 8 + 128 * 257 * 4;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "it is cut short. Download it again."},
      {"web page", "<!DOCTYPE html><html>" + std::string(100, ' '), "it is not a ggml model file. Download it again."},
      {"cut in the header", original.substr(0, 30), "it is cut short. Download it again."},
      {"cut in the mel bank", original.substr(0, window - 10), "it is cut short. Download it again."},
      {"cut in the last tensor", original.substr(0, original.size() - 1), "it is cut short. Download it again."},
      {"bytes after the last tensor", original + "x", "it is cut short. Download it again."},
      {"a tensor missing", original.substr(0, original.size() - (12 + 4 + 22 + 22 * 4)),
       "it does not hold every weight of the model. Download it again."},
      {"heads that do not divide the state", withInt32(original, hyper + 3 * 4, 3),
       "its encoder width does not split into its attention heads. Download it again."},
      {"three LSTM layers", withInt32(original, hyper + 12 * 4, 3),
       "its prediction network layer count is out of range. Download it again."},
      {"a mel bank of another size", withInt32(original, melBank, 64),
       "its mel filter bank does not match its FFT size. Download it again."},
      {"a window wider than the FFT", withInt32(original, window, 100000),
       "its analysis window does not fit its FFT size. Download it again."},
      {"a vocabulary size of a billion", withInt32(original, hyper, 1 << 30),
       "its vocabulary size is out of range. Download it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(expectInvalid(c.bytes), c.reason);
  }
  // The file is still good for a later load.
  writeFile(file, original);
  EXPECT_EQ(ParakeetModel::load(file, 1)->transcribe(helloWorldRecording(), std::nullopt, {}), helloWorldText);
}

// A file whose layout is sound but whose last weight has a name the model
// does not know: the library refuses it on its own, and its words reach the
// system log as an error.
TEST_F(ParakeetModelFileTest, AFileTheLibraryRefusesLeavesTheLibrarysErrorInTheLog) {
  const auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  writeFile(file, withLastWeightRenamed(original));
  try {
    ParakeetModel::load(file, 1);
    ADD_FAILURE() << "loaded";
  } catch (const ParakeetError& error) {
    EXPECT_EQ(error.kind(), ParakeetError::Kind::loadFailed);
  }
  const auto entries = log->entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const platform::CapturingLogSink::Entry& entry) {
    return entry.level == platform::LogLevel::error && entry.category == "Parakeet" &&
           entry.message.find("unknown tensor") != std::string::npos;
  })) << entries.size() << " entries";
  platform::setSystemLog(nullptr);
}

// Each refusal gives back what the library allocated for the file, so a
// file tried again and again does not grow the process by its weights each
// time. The file is the generated model with the real layout's encoder of
// 12 layers (about 38 MB), refused at its last weight. Under the sanitizers
// freed memory is held back on purpose, so the process's size says nothing
// there; LeakSanitizer reports any loss itself.
TEST_F(ParakeetModelFileTest, FilesTheLibraryRefusesGiveTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep freed memory";
#endif
  const std::string bytes = withLastWeightRenamed(readFile(test::generatedParakeetHeavyEncoderModel()));
  writeFile(file, bytes);
  const auto loadRefused = [&] {
    try {
      ParakeetModel::load(file, 1);
      ADD_FAILURE() << "loaded";
    } catch (const ParakeetError& error) {
      EXPECT_EQ(error.kind(), ParakeetError::Kind::loadFailed);
    }
  };
  // The first load brings in what stays for any load (the backends, the
  // library's tables); only later loads must leave nothing.
  loadRefused();
  const auto resident = [] { return tessaro::SystemInfo::currentResidentMemoryBytes().value_or(0); };
  const uint64_t before = resident();
  ASSERT_GT(before, 0u);
  constexpr int loads = 8;
  for (int i = 0; i < loads; ++i) loadRefused();
  const uint64_t grown = resident() > before ? resident() - before : 0;
  EXPECT_LT(grown, bytes.size() / 2) << "grew by " << grown << " bytes over " << loads << " loads of a "
                                     << bytes.size() << "-byte file";
}

TEST_F(ParakeetModelFileTest, AMissingFileIsNamed) {
  try {
    ParakeetModel::load(file, 1);
    FAIL() << "loaded";
  } catch (const ParakeetError& error) {
    EXPECT_EQ(error.kind(), ParakeetError::Kind::modelMissing);
    EXPECT_EQ(std::string(error.what()), "Parakeet model file not found at " + file.string() + ".");
  }
}

TEST_F(ParakeetModelFileTest, TheMagicAloneMarksAnInstalledFile) {
  EXPECT_FALSE(ParakeetModelFile::hasMagic(file));
  writeFile(file, "lmg");
  EXPECT_FALSE(ParakeetModelFile::hasMagic(file));
  writeFile(file, "<html>");
  EXPECT_FALSE(ParakeetModelFile::hasMagic(file));
  writeFile(file, original.substr(0, 4));
  EXPECT_TRUE(ParakeetModelFile::hasMagic(file));
}

}  // namespace parakeet_model_tests
}  // namespace tolvane
