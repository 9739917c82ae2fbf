/*
 * Checks that the recorder turns scripted input of any rate and channel count into 16 kHz mono,
 * boosts it by its peak, and reports level on the main thread. It also checks that snapshots,
 * stops, device choice, start failures, device loss and WAV output behave as the app expects, and
 * it probes the audit and draft-gate thresholds directly. Each fixture test drives the same
 * sequence: start the recorder, feed samples through the scripted input, run the virtual loop so
 * posted callbacks arrive, then stop and read.
 */
#include "app/Core/AudioRecorder.h"
#include "app/Core/CaptureAudit.h"
#include "app/Core/DraftSilenceGate.h"
#include "platform/audio/ScriptedAudioInput.h"
#include "platform/core/VirtualMainLoop.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace {

using tolvane::AudioRecorder;
using tolvane::RecorderError;

// Interleaved frames of a sine at `frequency` on every channel.
std::vector<float> tone(double rate, int channels, double seconds, double frequency = 440, float amplitude = 0.5f) {
  // Frames are rounded from rate times seconds, so 44100 Hz for 2 s gives 88200 frames and, at 2
  // channels, 176400 interleaved floats.
  const auto frames = static_cast<std::size_t>(std::llround(rate * seconds));
  std::vector<float> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    const float v = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(f) / rate));
    for (int c = 0; c < channels; ++c) out[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
  }
  return out;
}

// Members are built in declaration order, so the loop, input and folders exist before the recorder
// that is handed references to them, and root exists before folders reads its path.
class AudioRecorderTest : public testing::Test {
protected:
  platform::VirtualMainLoop loop;
  platform::ScriptedAudioInput input;
  tolvane::test::TemporaryFolder root;
  platform::RootedFolders folders{root.path()};
  AudioRecorder recorder{input, loop, folders};
};

struct RateCase {
  double rate;
  int channels;
};

// Runs the one conversion test once per RateCase listed in the instantiation below.
class AudioRecorderRates : public AudioRecorderTest, public testing::WithParamInterface<RateCase> {};

TEST_P(AudioRecorderRates, ConvertsToSixteenKilohertzMonoOfTheIdealLengthAndReportsTheLevel) {
  const auto [rate, channels] = GetParam();
  input.format = {rate, channels};
  std::vector<float> levels;
  // The level callback must be delivered through the main loop, so levels stay empty until
  // runUntilIdle drains the posted work.
  recorder.setOnLevel([&](float level) {
    EXPECT_TRUE(loop.isMainThread());
    levels.push_back(level);
  });
  recorder.start(std::nullopt);
  const auto audio = tone(rate, channels, 2.0);
  input.feed(audio);
  loop.runUntilIdle();
  const auto samples = recorder.stopAndReadFloat();

  // Two seconds at the 16 kHz output rate is 32000 samples whatever the input rate, with 16
  // samples of slack for resampling edges.
  EXPECT_NEAR(static_cast<double>(samples.size()), 32000.0, 16.0);
  // A 0.5 tone is raised towards 0.97 of full scale by the gain rule.
  float top = 0;
  for (float s : samples) top = std::max(top, std::fabs(s));
  EXPECT_NEAR(top, 0.97f, 0.01f);
  ASSERT_FALSE(levels.empty());
  // The reported level follows the tone's 0.5 amplitude before the gain is applied, not the
  // boosted output.
  EXPECT_NEAR(levels.back(), 0.5f, 0.02f);
  EXPECT_FALSE(recorder.isRunning());
}

// Covers downsampling stereo, plain mono downsampling, an input already at 16 kHz mono, and
// upsampling a six-channel feed.
INSTANTIATE_TEST_SUITE_P(Inputs, AudioRecorderRates,
                         testing::Values(RateCase{44100, 2}, RateCase{48000, 1}, RateCase{16000, 1}, RateCase{8000, 6}));

TEST_F(AudioRecorderTest, SnapshotsLeaveTheCaptureInPlace) {
  recorder.start(std::nullopt);
  input.feed(tone(48000, 1, 0.5));
  // Two back-to-back snapshots are equal, so taking one does not drain or alter the capture, and
  // the later stop returns at least as much.
  const auto first = recorder.snapshotFloat();
  const auto second = recorder.snapshotFloat();
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first.empty());
  EXPECT_GE(recorder.stopAndReadFloat().size(), first.size());
}

TEST_F(AudioRecorderTest, SecondStopFindsNothing) {
  recorder.start(std::nullopt);
  input.feed(tone(48000, 1, 0.5));
  // The first stop consumes the capture, so the second finds no samples and reports it with the
  // audit's too-short message.
  recorder.stopAndReadFloat();
  try {
    recorder.stopAndReadFloat();
    FAIL() << "expected noSamples";
  } catch (const RecorderError& error) {
    EXPECT_EQ(error.kind(), RecorderError::Kind::noSamples);
    EXPECT_STREQ(error.what(), tolvane::CaptureAudit::tooShortMessage);
  }
}

TEST_F(AudioRecorderTest, UnknownDeviceRecordsFromTheDefaultAndNamesNoDevice) {
  input.deviceList = {{"usb-mic", "USB Microphone"}};
  // "gone" is not in deviceList, so capture falls back to the default input and no device name is
  // known.
  recorder.start(std::string("gone"));
  EXPECT_FALSE(recorder.capturingDeviceName().has_value());
  // All-zero samples count as silence, and with no known device the message names "The selected
  // microphone".
  input.feed(std::vector<float>(48000, 0.0f));
  try {
    recorder.stopAndReadFloat();
    FAIL() << "expected silentInput";
  } catch (const RecorderError& error) {
    EXPECT_EQ(error.kind(), RecorderError::Kind::silentInput);
    EXPECT_STREQ(error.what(),
                 "The selected microphone sent no sound. Check that it is the right input and that its level is up.");
  }
}

TEST_F(AudioRecorderTest, ChosenDeviceIsSelectedAndNamedInErrors) {
  input.deviceList = {{"usb-mic", "USB Microphone"}};
  recorder.start(std::string("usb-mic"));
  EXPECT_EQ(input.selectedUID(), "usb-mic");
  EXPECT_EQ(recorder.capturingDeviceName(), "USB Microphone");
  input.feed(std::vector<float>(48000, 0.0f));
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees a RecorderError
  // leave the block.
  EXPECT_THROW(
      {
        try {
          recorder.stopAndReadFloat();
        } catch (const RecorderError& error) {
          EXPECT_STREQ(error.what(),
                       "USB Microphone sent no sound. Check that it is the right input and that its level is up.");
          throw;
        }
      },
      RecorderError);
}

TEST_F(AudioRecorderTest, DeviceWithoutFormatIsUnavailable) {
  // A zero rate and channel count makes start itself throw, before anything runs.
  input.format = {0, 0};
  try {
    recorder.start(std::nullopt);
    FAIL() << "expected deviceUnavailable";
  } catch (const RecorderError& error) {
    EXPECT_STREQ(error.what(), "the selected input is not available for recording.");
  }
  EXPECT_FALSE(recorder.isRunning());
}

TEST_F(AudioRecorderTest, FailedStartLeavesNothingRunningAndAllowsAnotherStart) {
  // The input's own start failure reaches the caller as a runtime_error. Both recorder and input
  // are left stopped, so clearing the failure lets the next start succeed.
  input.startFailure = "device busy";
  EXPECT_THROW(recorder.start(std::nullopt), std::runtime_error);
  EXPECT_FALSE(recorder.isRunning());
  EXPECT_FALSE(input.isRunning());
  input.startFailure.reset();
  recorder.start(std::nullopt);
  EXPECT_TRUE(input.isRunning());
  input.feed(tone(48000, 1, 0.5));
  EXPECT_FALSE(recorder.stopAndReadFloat().empty());
}

TEST_F(AudioRecorderTest, LostDeviceEndsTheCaptureWithAnErrorAndKeepsWhatWasRecorded) {
  std::optional<std::string> reported;
  // A device failure is reported through the callback after the loop runs, and the samples fed
  // before it are kept.
  recorder.setOnCaptureFailure([&](const RecorderError& error) { reported = error.what(); });
  recorder.start(std::nullopt);
  input.feed(tone(48000, 1, 0.5));
  input.fail("unplugged");
  loop.runUntilIdle();
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(*reported, "The microphone stopped sending sound, so the recording ended.");
  EXPECT_FALSE(recorder.isRunning());
  // The 0.5 s fed at 48 kHz before the failure comes out as about 8000 samples at 16 kHz.
  EXPECT_NEAR(static_cast<double>(recorder.stopAndReadFloat().size()), 8000.0, 16.0);
}

TEST_F(AudioRecorderTest, WritesTheNormalizedCaptureAsAWavFileInTheTemporaryFolder) {
  input.format = {16000, 1};
  recorder.start(std::nullopt);
  input.feed(tone(16000, 1, 1.0));
  const auto path = recorder.stopAndWriteWAV();
  EXPECT_EQ(path.parent_path(), folders.temporary());
  EXPECT_TRUE(path.filename().string().starts_with("tolvane-"));
  EXPECT_EQ(path.extension(), ".wav");
  // The size expected is a 44-byte header plus 2 bytes per sample for one second of 16 kHz mono,
  // with 32 bytes of slack.
  EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(path)), 44 + 2 * 16000.0, 32.0);
}

TEST(AudioRecorderArithmetic, SilenceAndGainFollowThePeak) {
  struct Case {
    std::int16_t peakSample;
    std::int16_t expectedPeakAfter;
  };
  // 400 is silence and untouched; 401 gets the 12× cap; 30000 is raised by
  // 31783.99/30000; 31000 needs at most 1.05 and is left; −32768 counts 32768.
  const Case cases[] = {{400, 400}, {401, 4812}, {30000, 31784}, {31000, 31000}, {-32768, -32768}};
  for (const auto& c : cases) {
    // Only the middle sample carries the case's peak, so the gain chosen from that peak is read
    // back at index 1.
    const auto out = AudioRecorder::normalized({0, c.peakSample, 1});
    EXPECT_EQ(out[1], c.expectedPeakAfter) << "peak " << c.peakSample;
  }
  // The peak is a magnitude, so -32768 gives 32768, a value that int16 cannot hold.
  EXPECT_EQ(AudioRecorder::peak(std::vector<std::int16_t>{-32768, 5}), 32768);
  // Halves round away from zero: 12 × 0.5-step values stay exact, the gain of
  // a 10000 peak is 3.178399, and −3 × 3.178399 = −9.535 rounds to −10.
  const auto scaled = AudioRecorder::normalized({10000, -3, 1});
  EXPECT_EQ(scaled[0], 31784);
  EXPECT_EQ(scaled[1], -10);
}

TEST(CaptureRules, AuditAndDraftGateBoundaries) {
  // The audit's minimum is 4000 samples; one fewer is too short.
  EXPECT_EQ(tolvane::CaptureAudit::verdict(std::vector<float>(3999)), tolvane::CaptureAudit::Verdict::tooShort);
  EXPECT_EQ(tolvane::CaptureAudit::verdict(std::vector<float>(4000)), tolvane::CaptureAudit::Verdict::ok);

  using tolvane::DraftSilenceGate::shouldSkip;
  std::vector<float> audio(10000, 0.5f);
  // 10000 loud samples followed by a silent tail; shouldSkip judges only the samples after the
  // given count.
  audio.resize(10000 + 4799, 0.0f);
  EXPECT_FALSE(shouldSkip(audio, 10000));  // 4799 new samples: draft anyway
  audio.push_back(0.012207031f);
  EXPECT_TRUE(shouldSkip(audio, 10000));   // 4800 at the threshold: silent
  audio.back() = 0.0123f;
  EXPECT_FALSE(shouldSkip(audio, 10000));
  EXPECT_FALSE(shouldSkip(audio, 999999));  // a count past the end leaves no tail
}

}  // namespace
