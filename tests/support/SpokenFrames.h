#pragma once
// Speech for a private microphone: espeak-ng says a text, which becomes the
// frames PrivatePulseServer's microphone takes.

#include "tests/support/PrivatePulseServer.h"
#include "tests/support/XvfbServer.h"

#include <sndfile.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tolvane::test {

// Speech from espeak-ng as the test microphone's frames (44.1 kHz stereo
// 16-bit), with its length in seconds.
inline std::pair<std::vector<std::int16_t>, double> spokenFrames(const std::filesystem::path& folder, const std::string& text) {
  const std::filesystem::path file = folder / "speech.wav";
  XvfbServer::findProgram("espeak-ng");
  const std::string command = "espeak-ng";
  std::vector<std::string> args = {command, "-w", file.string(), text};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, command.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  waitpid(child, nullptr, 0);
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (sound == nullptr) return {};
  std::vector<float> mono(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(sound, mono.data(), info.frames);
  sf_close(sound);
  // Nearest-sample resampling is plenty for a recognizer test.
  const double ratio = static_cast<double>(info.samplerate) / test::PrivatePulseServer::kMicRate;
  const auto frames = static_cast<std::size_t>(static_cast<double>(info.frames) / ratio);
  std::vector<std::int16_t> frames16;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto source = std::min(static_cast<std::size_t>(static_cast<double>(i) * ratio),
                                 static_cast<std::size_t>(info.frames - 1));
    const float sample = mono[source * static_cast<std::size_t>(info.channels)];
    const auto value = static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767);
    frames16.push_back(value);
    frames16.push_back(value);
  }
  return {frames16, static_cast<double>(frames) / test::PrivatePulseServer::kMicRate};
}

}  // namespace tolvane::test
