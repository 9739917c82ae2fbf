#pragma once
// An English Nemotron recognizer over a scripted model folder, with the log
// captured, and the stream the tests speak: "hello world. how are you?" in
// the first chunk, silence after it.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedNemotronModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

// Frames (80 ms): hello at 1, "world ." at 3, how at 5, "are you" at 6, ? at
// 8, silence up to `frameCount` (two 1120 ms chunks by default).
inline std::vector<FrameSymbols> helloNemotronFrames(std::size_t frameCount = 28) {
  std::vector<FrameSymbols> frames(frameCount);
  frames[1] = {1, 0};
  frames[3] = {2, 3};
  frames[5] = {4, 0};
  frames[6] = {5, 6};
  frames[8] = {7, 0};
  return frames;
}

inline const std::string kHelloNemotronTranscript = "hello world. how are you?";

// Timings of tokens `ids` at stream frames `frames`, as the recognizer builds them.
inline std::vector<TokenTiming> expectedTimings(const std::vector<std::int64_t>& ids,
                                                const std::vector<std::int64_t>& frames) {
  static const std::map<std::int64_t, std::string> pieces{
      {1, "\u2581hello"}, {2, "\u2581world"}, {3, "."}, {4, "\u2581how"}, {5, "\u2581are"}, {6, "\u2581you"},
      {7, "?"},           {8, "\u2581I"},     {9, "'m"}, {10, "\u2581fine"}, {11, "\u2581good"}, {61, ""}};
  std::vector<TokenTiming> timings;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double start = static_cast<double>(frames[i]) * 0.08;
    timings.push_back({pieces.at(ids[i]), ids[i], start, start + 0.08, 1.0f});
  }
  return timings;
}

inline std::vector<TokenTiming> helloTimings() {
  return expectedTimings({1, 2, 3, 4, 5, 6, 7}, {1, 3, 3, 5, 6, 6, 8});
}

class NemotronRecognizerTest : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
  }

  void TearDown() override {
    recognizer.reset();
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    platform::setSystemLog(nullptr);
  }

  // Registers a scripted set and writes its folder.
  std::filesystem::path writeFolder(NemotronScriptOptions options = {}, NemotronFolderContents contents = {}) {
    set = registerScriptedNemotron(uniqueNemotronPrefix("set"), std::move(options));
    modelFolder = folder / ("models-" + set.prefix);
    writeScriptedNemotronFolder(modelFolder, set, contents);
    return modelFolder;
  }

  // A recognizer loaded from a new scripted folder.
  StreamingNemotronAsrManager& load(NemotronScriptOptions options = {}, NemotronFolderContents contents = {}) {
    writeFolder(std::move(options), std::move(contents));
    recognizer = std::make_unique<StreamingNemotronAsrManager>();
    recognizer->loadModels(modelFolder);
    return *recognizer;
  }

  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }

  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  ScriptedNemotron set;
  std::filesystem::path modelFolder;
  std::unique_ptr<StreamingNemotronAsrManager> recognizer;

private:
  int nullConsole = -1;
  int previousConsole = 2;
};

}  // namespace tessaro::test
