#pragma once
// A recognizer over a scripted model folder, with the log captured and a
// private environment, and the stream the tests speak:
// "hello world. how are you?" then the end of utterance and silence.

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/EOU/ScriptedEouModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

// Frames (40 ms with ms160): hello at 1, "world ." at 3, how at 5,
// "are you" at 6, ? at 8, the end of utterance at 10 (a chunk of its own),
// silence up to `frameCount`.
inline std::vector<FrameSymbols> helloStreamFrames(std::size_t frameCount = 50) {
  std::vector<FrameSymbols> frames(frameCount);
  frames[1] = {1, 0};
  frames[3] = {2, 3};
  frames[5] = {4, 0};
  frames[6] = {5, 6};
  frames[8] = {7, 0};
  frames[10] = {kEouSymbol, 0};
  return frames;
}

inline const std::string kHelloTranscript = "hello world. how are you?";
inline const std::vector<std::int64_t> kHelloTimesMs{40, 120, 120, 200, 240, 240, 320};
inline const std::vector<std::string> kHelloPieces{"\u2581hello", "\u2581world", ".", "\u2581how",
                                                   "\u2581are", "\u2581you", "?"};

class EouRecognizerTest : public testing::Test {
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

  // Registers a scripted set, writes its folder and loads a recognizer from it.
  StreamingEouAsrManager& load(EouScriptOptions options = {}, bool withFused = false, std::int64_t debounceMs = 1280,
                               bool debugFeatures = false) {
    set = registerScriptedEou(uniqueEouPrefix("set"), options);
    modelFolder = folder / ("models-" + set.prefix);
    writeScriptedEouFolder(modelFolder, set, withFused);
    recognizer = std::make_unique<StreamingEouAsrManager>(StreamingEouAsrManager::defaultConfiguration(),
                                                          options.chunkSize, debounceMs, debugFeatures, environment);
    recognizer->loadModels(modelFolder);
    return *recognizer;
  }

  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }

  std::vector<std::string> loggedContaining(const std::string& fragment) const {
    std::vector<std::string> found;
    for (const auto& entry : log->entries())
      if (entry.message.find(fragment) != std::string::npos) found.push_back(entry.message);
    return found;
  }

  platform::MapEnvironment environment;
  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  ScriptedEou set;
  std::filesystem::path modelFolder;
  std::unique_ptr<StreamingEouAsrManager> recognizer;

private:
  int nullConsole = -1;
  int previousConsole = 2;
};

}  // namespace tessaro::test
