/*
 * Each test gets the platform system log routed into a capturing sink and the app logger's console
 * output sent to /dev/null; TearDown restores both once the managers are gone. loadStreaming and
 * loadOffline first construct a manager, then register a fresh scripted model set and write a
 * folder named after that manager's own encoderFile(), then load from it. The manager must exist
 * before the folder is written. logged() then lets a test check for an exact level-and-message
 * entry in what was captured.
 */
#pragma once
// Unified recognizers over scripted model folders, with the log captured.

#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/Unified/ScriptedUnifiedModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tessaro::test {

// Starts from a default UnifiedConfig and changes only the chunk and right look-ahead frame
// counts; loadOffline passes 13 and 13.
inline UnifiedConfig unifiedPreset(std::int64_t chunkFrames, std::int64_t rightFrames) {
  UnifiedConfig config;
  config.chunkFrames = chunkFrames;
  config.rightFrames = rightFrames;
  return config;
}

class UnifiedRecognizerTest : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
  }

  void TearDown() override {
    // The managers are released before the console and system log are put back, so any logging
    // during their destruction still goes to the sink and descriptor set in SetUp.
    streaming.reset();
    offline.reset();
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    platform::setSystemLog(nullptr);
  }

  // Registers a scripted set and writes its folder with `encoderFiles`.
  std::filesystem::path writeFolder(const std::vector<std::string>& encoderFiles, UnifiedScriptOptions options = {}) {
    // Every call registers under a new unique prefix and overwrites `set` and `modelFolder`, so a
    // second load in the same test points at a new folder.
    set = registerScriptedUnified(uniqueUnifiedPrefix("set"), options);
    modelFolder = folder / ("models-" + set.prefix);
    writeScriptedUnifiedFolder(modelFolder, set, encoderFiles);
    return modelFolder;
  }

  StreamingUnifiedAsrManager& loadStreaming(const UnifiedConfig& config, UnifiedScriptOptions options = {}) {
    streaming = std::make_unique<StreamingUnifiedAsrManager>(std::nullopt, config);
    writeFolder({streaming->encoderFile()}, options);
    streaming->loadModels(modelFolder);
    return *streaming;
  }

  UnifiedAsrManager& loadOffline(UnifiedScriptOptions options = {}) {
    options.checkCount = false;  // every window starts from a fresh decoder
    offline = std::make_unique<UnifiedAsrManager>(std::nullopt, unifiedPreset(13, 13));
    writeFolder({offline->encoderFile()}, options);
    offline->loadModels(modelFolder);
    return *offline;
  }

  // A linear scan over the captured entries; it returns false when nothing matches, an empty log
  // included.
  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }

  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  ScriptedUnified set;
  std::filesystem::path modelFolder;
  std::unique_ptr<StreamingUnifiedAsrManager> streaming;
  std::unique_ptr<UnifiedAsrManager> offline;

private:
  int nullConsole = -1;
  // Replaced in SetUp by whatever setConsoleDescriptor returns, and TearDown hands exactly that
  // value back.
  int previousConsole = 2;
};

}  // namespace tessaro::test
