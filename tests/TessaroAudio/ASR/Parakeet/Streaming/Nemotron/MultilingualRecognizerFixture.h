/*
 * Sets up each multilingual recognizer test with a captured system log, a console logger writing
 * to /dev/null, and helpers that register a scripted model set, write its folder and load a
 * recognizer from it. SetUp installs the log sink and redirects the console. TearDown destroys the
 * recognizer before restoring the console descriptor and clearing the system log, so anything
 * logged while it is destroyed still goes to the capture and not to the real console.
 */
#pragma once
// A multilingual Nemotron recognizer over scripted model folders, with its
// own environment and the log captured.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tessaro::test {

class MultilingualRecognizerTest : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The previous descriptor is kept so that TearDown can put it back.
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
  }

  void TearDown() override {
    recognizer.reset();
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    platform::setSystemLog(nullptr);
  }

  // Registers a scripted set and writes a folder of it.
  std::filesystem::path writeFolder(const MultilingualFolderContents& contents = {},
                                    const MultilingualScriptOptions& options = {}) {
    // Each call re-registers "set" and replaces `set`. The folder name includes the set's prefix,
    // so repeated calls write to separate folders.
    set = registerScriptedMultilingual("set", options);
    const auto modelFolder = folder / ("models-" + set.prefix);
    writeMultilingualFolder(modelFolder, set, contents);
    return modelFolder;
  }

  StreamingNemotronMultilingualAsrManager& make() {
    // Any earlier recognizer is replaced. The configuration is left empty and the fixture's
    // `environment` is passed in.
    recognizer = std::make_unique<StreamingNemotronMultilingualAsrManager>(std::nullopt, environment);
    return *recognizer;
  }

  // A new recognizer loaded from a new scripted folder.
  StreamingNemotronMultilingualAsrManager& load(const MultilingualFolderContents& contents = {},
                                                const MultilingualScriptOptions& options = {}) {
    const auto modelFolder = writeFolder(contents, options);
    make().loadModels(modelFolder);
    return *recognizer;
  }

  // A match needs both the same level and the exact message.
  bool logged(platform::LogLevel level, const std::string& message) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == message) return true;
    return false;
  }

  // rfind(prefix, 0) == 0 tests whether the message starts with the prefix, at any level.
  std::size_t loggedStartingWith(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& entry : log->entries())
      if (entry.message.rfind(prefix, 0) == 0) ++count;
    return count;
  }

  tolvane::test::TemporaryFolder folder;
  platform::MapEnvironment environment;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  ScriptedMultilingual set;
  std::unique_ptr<StreamingNemotronMultilingualAsrManager> recognizer;

private:
  int nullConsole = -1;
  // This starts as 2, standard error, until SetUp stores the descriptor that was actually in use.
  int previousConsole = 2;
};

}  // namespace tessaro::test
