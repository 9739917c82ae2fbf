// The capture path and the muter against a real PulseAudio daemon of the
// test's own, with a microphone fed from a pipe and a null output.

#include "app/Core/AudioRecorder.h"
#include "app/Core/SystemAudioMuter.h"
#include "platform/audio/PulseAudioInput.h"
#include "platform/audio/PulseOutputMute.h"
#include "platform/core/QtMainLoop.h"
#include "platform/core/TerminationSignals.h"
#include "platform/core/VirtualMainLoop.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeLimit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using tolvane::test::PrivatePulseServer;

// Speech from espeak-ng as 16-bit stereo at the microphone's rate.
std::vector<std::int16_t> synthesizeSpeech(const std::filesystem::path& folder, const std::string& text) {
  const auto wav = folder / "speech.wav";
  const auto raw = folder / "speech.raw";
  const std::string command = "espeak-ng -w '" + wav.string() + "' '" + text + "' && sox '" + wav.string() +
                              "' -r " + std::to_string(PrivatePulseServer::kMicRate) +
                              " -c 2 -e signed -b 16 -t raw '" + raw.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Start and end (seconds) of the part whose 10 ms energy exceeds a tenth of
// the loudest 10 ms.
std::pair<double, double> speechSpan(const std::vector<float>& mono, double rate) {
  const auto window = static_cast<std::size_t>(rate / 100);
  std::vector<double> energy;
  for (std::size_t at = 0; at + window <= mono.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) sum += double(mono[i]) * mono[i];
    energy.push_back(sum / static_cast<double>(window));
  }
  const double top = *std::max_element(energy.begin(), energy.end());
  std::size_t first = energy.size(), last = 0;
  for (std::size_t i = 0; i < energy.size(); ++i) {
    if (energy[i] > top / 10) {
      first = std::min(first, i);
      last = i;
    }
  }
  return {static_cast<double>(first) / 100.0, static_cast<double>(last + 1) / 100.0};
}

class AudioCapturePulse : public testing::Test {
protected:
  void SetUp() override {
    if (!server.available()) GTEST_SKIP() << server.why();
  }
  PrivatePulseServer server;
  tolvane::test::TemporaryFolder folder;
};

TEST_F(AudioCapturePulse, RecordsSpeechFromTheChosenMicrophone) {
  auto speech = synthesizeSpeech(folder.path(), "hello world, this is a dictation test");
  if (speech.empty()) GTEST_SKIP() << "espeak-ng or sox is missing (scripts/setup installs them)";

  platform::PulseAudioInput input;
  const auto devices = input.devices();
  ASSERT_EQ(devices.size(), 1u) << "monitors of outputs are not microphones";
  EXPECT_EQ(devices[0].uid, "testmic");

  platform::VirtualMainLoop loop;
  platform::RootedFolders folders(folder.path());
  tolvane::AudioRecorder recorder(input, loop, folders);
  recorder.start(std::string("testmic"));
  EXPECT_EQ(recorder.capturingDeviceName(), devices[0].name);

  // Half a second of silence on each side of the speech.
  const std::size_t pad = PrivatePulseServer::kMicRate / 2 * 2;
  std::vector<std::int16_t> fed(pad, 0);
  fed.insert(fed.end(), speech.begin(), speech.end());
  fed.insert(fed.end(), pad, 0);
  // The pipe source hands on whole 16 KiB blocks only: end on a block boundary.
  constexpr std::size_t kBlockSamples = 16384 / sizeof(std::int16_t);
  fed.resize((fed.size() + kBlockSamples - 1) / kBlockSamples * kBlockSamples, 0);
  server.feedMicrophone(fed);
  const double seconds = static_cast<double>(fed.size() / 2) / PrivatePulseServer::kMicRate;

  // The source delivers as fast as it is fed: wait (bounded) until it all
  // arrived and nothing more comes.
  const auto limit = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
  std::size_t seen = 0;
  int quietPolls = 0;
  while (std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(20ms);
    const std::size_t now = recorder.snapshotFloat().size();
    quietPolls = now == seen ? quietPolls + 1 : 0;
    seen = now;
    if (seen + 1600 >= static_cast<std::size_t>(seconds * 16000) && quietPolls >= 10) break;
  }
  loop.runUntilIdle();
  const auto wav = recorder.stopAndWriteWAV();

  // The saved file: a 44-byte header, then 16-bit samples.
  std::ifstream file(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  ASSERT_GT(bytes.size(), 44u);
  std::vector<float> samples((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::int16_t value;
    std::memcpy(&value, bytes.data() + 44 + 2 * i, 2);
    samples[i] = value / 32768.0f;
  }

  EXPECT_NEAR(static_cast<double>(samples.size()) / 16000.0, seconds, 0.05);
  std::vector<float> source(fed.size() / 2);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = (fed[2 * i] + fed[2 * i + 1]) / 65536.0f;
  const auto expected = speechSpan(source, PrivatePulseServer::kMicRate);
  const auto recorded = speechSpan(samples, 16000);
  EXPECT_NEAR(recorded.first, expected.first, 0.05);
  EXPECT_NEAR(recorded.second, expected.second, 0.05);
}

TEST_F(AudioCapturePulse, MutesAndRestoresTheDefaultOutput) {
  platform::PulseOutputMute output;
  {
    tolvane::SystemAudioMuter muter(output);
    muter.muteForDictation();
    EXPECT_NE(server.pactl("get-sink-mute testsink").find("yes"), std::string::npos);
    muter.restore();
    EXPECT_NE(server.pactl("get-sink-mute testsink").find("no"), std::string::npos);
  }
  // A mute the user set stays.
  server.pactl("set-sink-mute testsink 1");
  {
    tolvane::SystemAudioMuter muter(output);
    muter.muteForDictation();
    muter.restore();
  }
  EXPECT_NE(server.pactl("get-sink-mute testsink").find("yes"), std::string::npos);
}

// A process told to terminate while dictating leaves the output as it found it.
// The child mutes, says so on `readyFd` and runs until a signal ends it.
int mutedUntilTerminated(int readyFd) {
  int argc = 1;
  char name[] = "child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  platform::QtMainLoop loop;
  platform::PulseOutputMute output;
  tolvane::SystemAudioMuter muter(output);
  muter.muteForDictation();
  if (!muter.mutedDeviceID()) return 3;
  platform::TerminationSignals termination(loop, [&](int) { QCoreApplication::quit(); });
  const char ready = 'r';
  if (::write(readyFd, &ready, 1) != 1) return 4;
  return app.exec();
}
[[maybe_unused]] const bool mutedUntilTerminatedRegistered =
    tolvane::test::registerChildEntry("muted-until-terminated", mutedUntilTerminated);

TEST_F(AudioCapturePulse, TerminationSignalRestoresTheOutput) {
  for (int signal : {SIGTERM, SIGINT}) {
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    // Only the end the child writes to is handed on.
    ASSERT_EQ(fcntl(ready[1], F_SETFD, 0), 0);
    const pid_t child = tolvane::test::startChild("muted-until-terminated", ready[1]);
    close(ready[1]);
    ASSERT_GE(child, 0);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_NE(server.pactl("get-sink-mute testsink").find("yes"), std::string::npos);
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died from the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(server.pactl("get-sink-mute testsink").find("no"), std::string::npos) << "signal " << signal;
  }
}

}  // namespace
