// Routing of the manager's transcriptions: length checks, one pass up to one
// model window, the chunk processor above it, and disk-backed files that
// never leave their temporary sample file behind.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/Shared/AudioWAV.h"
#include "platform/folders/Folders.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace tessaro;

namespace {

const TokenVocabulary helloWorld{{5, "\u2581Hel"}, {6, "lo"}, {7, "\u2581world"}};

using test::helloWorldRecording;

// Temporary sample files of the disk-backed path in the temporary folder.
int streamingFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::XdgFolders::shared().temporary()))
    if (entry.path().filename().string().starts_with("tessaroaudio-streaming-")) ++count;
  return count;
}

class AsrManagerRouting : public testing::Test {
protected:
  // A v3 set; `onPreprocessor` runs before every preprocessor prediction
  // with its number (1-based).
  AsrModels models(std::function<void(int64_t)> onPreprocessor = {}) {
    static std::atomic<int> counter{0};
    test::ParakeetScriptOptions options;
    options.recordPreprocessorInputs = false;
    scripts = test::registerScriptedParakeet("asr-routing-" + std::to_string(counter++), options);
    if (onPreprocessor) {
      platform::ml::ScriptedModel wrapped = scripts.preprocessor->model();
      auto calls = std::make_shared<std::atomic<int64_t>>(0);
      wrapped.predict = [inner = wrapped.predict, onPreprocessor, calls](const platform::ml::ScriptedCall& call) {
        onPreprocessor(++*calls);
        return inner(call);
      };
      scripts.preprocessor = platform::ml::ScriptedModels::registerScript(scripts.preprocessor->name(), wrapped);
    }
    return test::makeScriptedAsrModels(scripts, AsrModelVersion::v3, helloWorld);
  }

  std::filesystem::path writeWav(const std::vector<float>& samples) {
    const auto bytes = AudioWAV::data(samples, 16000, false);
    const auto file = folder / "recording.wav";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  test::ScriptedParakeet scripts;
  tolvane::test::TemporaryFolder folder;
};

TEST_F(AsrManagerRouting, LengthDecidesBetweenRefusalOnePassAndChunks) {
  struct Case {
    std::size_t samples;
    bool refused;
    bool onePass;  // the caller's decoder state is read and updated
  } cases[] = {{4799, true, false}, {4800, false, true}, {240000, false, true}, {240001, false, false}};
  for (const Case& c : cases) {
    AsrManager manager(ASRConfig::defaultConfig(), models());
    TdtDecoderState state(2);
    const auto samples = helloWorldRecording(c.samples);
    if (c.refused) {
      try {
        manager.transcribeWithState(samples, state, std::nullopt);
        ADD_FAILURE() << c.samples << " samples accepted";
      } catch (const ASRError& error) {
        EXPECT_EQ(error.kind(), ASRError::Kind::invalidAudioData) << c.samples;
      }
      continue;
    }
    const ASRResult result = manager.transcribeWithState(samples, state, std::nullopt);
    // (The scripted joint repeats a token the end-of-audio steps look at
    // again, so only the start of a transcript ending in speech is certain.)
    EXPECT_TRUE(result.text.starts_with(c.samples > 4800 ? "Hello world" : "Hel")) << c.samples << ": " << result.text;
    EXPECT_EQ(state.lastToken.has_value(), c.onePass) << c.samples;
    EXPECT_EQ(state.hiddenState.value(0) != 0, c.onePass) << c.samples;
    EXPECT_DOUBLE_EQ(result.duration, static_cast<double>(c.samples) / 16000) << c.samples;
  }
}

TEST_F(AsrManagerRouting, AvailabilityIsCheckedBeforeTheAudio) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  manager.cleanup();
  TdtDecoderState state(2);
  for (std::size_t count : {std::size_t{0}, std::size_t{300000}}) {
    try {
      manager.transcribeWithState(std::vector<float>(count), state, std::nullopt);
      ADD_FAILURE() << "transcribed without models";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
    }
  }
  try {
    manager.transcribeDiskBacked(folder / "missing.wav", state, std::nullopt);
    ADD_FAILURE() << "transcribed without models";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
  }
}

TEST_F(AsrManagerRouting, DiskBackedFilesOfAnyLengthGoThroughChunksAndLeaveNoTemporaryFile) {
  struct Case {
    double seconds;
    bool reportsProgress;
  } cases[] = {{10.0, false}, {60.0, true}};
  for (const Case& c : cases) {
    AsrManager manager(ASRConfig::defaultConfig(), models());
    ProgressStream stream = manager.transcriptionProgressStream();
    ASSERT_EQ(stream.tryNext(), 0.0);  // the session opened at construction
    TdtDecoderState state(2);
    const auto file = writeWav(helloWorldRecording(static_cast<std::size_t>(c.seconds * 16000)));
    const ASRResult result = manager.transcribeDiskBacked(file, state, std::nullopt);
    EXPECT_TRUE(result.text.starts_with("Hello world")) << result.text;
    EXPECT_FALSE(state.lastToken.has_value());  // the caller's state is not used
    EXPECT_EQ(streamingFiles(), 0);
    if (c.reportsProgress) {
      std::vector<double> values;
      while (auto value = stream.tryNext()) values.push_back(*value);
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.back(), 1.0);
      EXPECT_TRUE(stream.isExhausted());
    } else {
      EXPECT_EQ(stream.tryNext(), std::nullopt);
      EXPECT_FALSE(stream.isExhausted());  // the session stays open for the next long transcription
    }
  }
}

TEST_F(AsrManagerRouting, TooShortDiskBackedFileIsRefusedAndItsTemporaryFileRemoved) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  TdtDecoderState state(2);
  try {
    manager.transcribeDiskBacked(writeWav(std::vector<float>(3200, 0.1f)), state, std::nullopt);
    ADD_FAILURE() << "0.2 s accepted";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::invalidAudioData);
  }
  EXPECT_EQ(streamingFiles(), 0);
}

TEST_F(AsrManagerRouting, CancellationMidwayLeavesNoTemporaryFileAndFailsTheSession) {
  // One worker, so chunks decode one after another; the second chunk's
  // prediction cancels the transcription.
  platform::CancellationSource source;
  const ASRConfig config(16000, TdtConfig::defaultConfig(), 1024, 1);
  AsrManager manager(config, models([&](int64_t call) {
    if (call == 2) source.cancel();
  }));
  ProgressStream stream = manager.transcriptionProgressStream();
  TdtDecoderState state(2);
  std::vector<float> samples = helloWorldRecording(16000 * 60);
  // Speech in the last ten frames too, so that every chunk is decoded.
  const auto tail = helloWorldRecording(12800);
  std::copy(tail.begin(), tail.end(), samples.end() - 12800);
  EXPECT_THROW(manager.transcribeDiskBacked(writeWav(samples), state, std::nullopt, source.token()),
               platform::CancellationError);
  EXPECT_EQ(streamingFiles(), 0);
  EXPECT_LE(scripts.preprocessor->predictionCount(), 2);
  EXPECT_THROW(
      {
        while (stream.next()) {
        }
      },
      platform::CancellationError);
}

}  // namespace
