// The manager's transcription entry points: samples, PCM buffers and files,
// and the progress session that only long audio opens and ends.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/Shared/AudioFile.h"
#include "TessaroAudio/Shared/AudioWAV.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace tessaro;

namespace asr_manager_entry_points_tests {

const TokenVocabulary helloWorld{{5, "\u2581Hel"}, {6, "lo"}, {7, "\u2581world"}};

using test::helloWorldRecording;

class AsrManagerEntryPointsTests : public testing::Test {
protected:
  // Registers a fresh scripted set under a name the counter makes unique, and stores it in
  // `scripts`, replacing any earlier set. Preprocessor inputs are not recorded, since these tests
  // only check the text and the progress stream.
  AsrModels models() {
    static std::atomic<int> counter{0};
    test::ParakeetScriptOptions options;
    options.recordPreprocessorInputs = false;
    scripts = test::registerScriptedParakeet("asr-entry-" + std::to_string(counter++), options);
    return test::makeScriptedAsrModels(scripts, AsrModelVersion::v3, helloWorld);
  }

  // Writes the samples as a 16 kHz WAV under one fixed name in the fixture's temporary folder, so
  // a second call in the same test overwrites the first file.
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

// Short audio goes through one pass with the caller's state and never touches the progress
// session: after three runs, the 0.0 queued at construction is all the stream holds.
TEST_F(AsrManagerEntryPointsTests, ShortTranscriptionsLeaveTheProgressSessionOpen) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  auto stream = manager.transcriptionProgressStream();
  EXPECT_EQ(stream.tryNext(), 0.0);
  for (int i = 0; i < 3; ++i) {
    TdtDecoderState state(manager.decoderLayerCount());
    EXPECT_EQ(manager.transcribe(helloWorldRecording(), state).text, "Hello world");
    EXPECT_EQ(state.lastToken, 7);
  }
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  EXPECT_FALSE(stream.isExhausted());
  // The manager still hands out this same session, so the next long transcription reports on this
  // stream.
  EXPECT_EQ(manager.transcriptionProgressStream(), stream);
}

TEST_F(AsrManagerEntryPointsTests, LongTranscriptionEndsTheSessionWithOne) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  auto stream = manager.transcriptionProgressStream();
  TdtDecoderState state(manager.decoderLayerCount());
  // 240,001 samples is one past the longest one-pass input, so this call takes the chunked path,
  // which reports progress and closes the session.
  manager.transcribe(std::vector<float>(240001, 0.0f), state);
  std::vector<double> values;
  while (auto value = stream.next()) values.push_back(*value);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 0.0);
  EXPECT_EQ(values.back(), 1.0);
  EXPECT_TRUE(stream.isExhausted());
  // The chunked path leaves the caller's state as it was.
  EXPECT_EQ(state.lastToken, std::nullopt);
  // The next long transcription opens a new session.
  EXPECT_FALSE(manager.transcriptionProgressStream() == stream);
}

// Without models, the long path still yields the queued 0.0 first. The session then ends with the
// notInitialized error, which next() rethrows instead of returning none.
TEST_F(AsrManagerEntryPointsTests, FailedLongTranscriptionEndsTheSessionWithItsError) {
  AsrManager manager;
  auto stream = manager.transcriptionProgressStream();
  TdtDecoderState state(2);
  EXPECT_THROW(manager.transcribe(std::vector<float>(240001, 0.0f), state), ASRError);
  EXPECT_EQ(stream.next(), 0.0);
  try {
    stream.next();
    FAIL() << "the stream ended without the error";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
  }
}

// A failure on the short path leaves the session as it was constructed: only the initial 0.0 is
// queued, and the session stays open.
TEST_F(AsrManagerEntryPointsTests, ShortFailureLeavesTheSessionAlone) {
  AsrManager manager;
  auto stream = manager.transcriptionProgressStream();
  TdtDecoderState state(2);
  EXPECT_THROW(manager.transcribe(std::vector<float>(), state), ASRError);
  EXPECT_EQ(stream.tryNext(), 0.0);
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  EXPECT_FALSE(stream.isExhausted());
}

TEST_F(AsrManagerEntryPointsTests, PcmBufferIsConvertedAndTranscribed) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  const auto samples = helloWorldRecording();
  // The buffer is built in the converter's default target format and filled through channel 0,
  // with the frame length set to the sample count after copying.
  auto buffer = AudioPCMBuffer::make(AudioConverter::defaultTargetFormat(), static_cast<uint32_t>(samples.size()));
  ASSERT_TRUE(buffer.has_value());
  std::copy(samples.begin(), samples.end(), buffer->floatChannelData(0));
  buffer->setFrameLength(static_cast<uint32_t>(samples.size()));
  TdtDecoderState state(2);
  EXPECT_EQ(manager.transcribe(*buffer, state).text, "Hello world");
}

TEST_F(AsrManagerEntryPointsTests, FilesAboveTheStreamingThresholdGoDiskBacked) {
  const auto file = writeWav(helloWorldRecording());
  struct Case {
    bool streaming;
    int64_t threshold;
    bool inMemory;
  };
  // A one-second file is estimated at 16,000 samples.
  const Case cases[] = {{true, 16000, true}, {true, 15999, false}, {false, 15999, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threshold) + (c.streaming ? " streaming" : " not streaming"));
    // The last two arguments are the streaming switch and the sample threshold for the disk-backed
    // path.
    AsrManager manager(ASRConfig(16000, TdtConfig::defaultConfig(), 1024, 4, c.streaming, c.threshold), models());
    TdtDecoderState state(2);
    EXPECT_EQ(manager.transcribe(file, state).text, "Hello world");
    // Only the in-memory path decodes with the caller's state.
    EXPECT_EQ(state.lastToken.has_value(), c.inMemory);
  }
}

TEST_F(AsrManagerEntryPointsTests, UnreadableFileErrorsPassThroughUnchanged) {
  AsrManager manager(ASRConfig::defaultConfig(), models());
  TdtDecoderState state(2);
  // A missing file reaches the caller as the audio layer's AudioFileError, not wrapped in an
  // ASRError.
  EXPECT_THROW(manager.transcribe(folder / "missing.wav", state), AudioFileError);
}

}  // namespace asr_manager_entry_points_tests
