#pragma once
// Shared set-up of the download tests: a fake hub on the loopback server as
// the registry's base address, retry waits recorded instead of slept, the
// stall watchdog on a virtual clock, and the log captured.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "TessaroAudio/Shared/Download/StreamingDownloadDelegate.h"
#include "platform/core/Environment.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/log/SystemLog.h"
#include "tests/support/FakeHub.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro::test {

// The voice activity model the hub suites fetch.
inline const std::string vadRepo = "TessaroInference/silero-vad-coreml";
inline const std::string vadModel = "silero-vad-unified-256ms-v6.2.1.mlmodelc";

class HubTest : public testing::Test {
protected:
  void SetUp() override {
    ModelRegistry::setBaseURL(hub.baseUrl());
    ModelRegistry::setEnvironment(&environment);
    ModelRegistry::setRepoOverrides({});
    HFClient::setOfflineMode(false);
    StreamingDownloadDelegate::setWatchdogQueue(watchdog);
    RetryPolicy::setSleeper([this](std::chrono::duration<double> wait, const platform::CancellationToken& token) {
      token.throwIfCancelled();
      std::lock_guard lock(waitsMutex);
      waits.push_back(wait.count());
    });
    platform::setSystemLog(log);
    // Keep warnings off the test's own standard error.
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
  }

  void TearDown() override {
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    RetryPolicy::setSleeper({});
    StreamingDownloadDelegate::setWatchdogQueue(nullptr);
    ModelRegistry::setBaseURL(std::nullopt);
    ModelRegistry::setEnvironment(nullptr);
    HFClient::setOfflineMode(false);
    platform::setSystemLog(nullptr);
  }

  std::vector<double> recordedWaits() {
    std::lock_guard lock(waitsMutex);
    return waits;
  }

  bool logged(platform::LogLevel level, const std::string& fragment) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message.find(fragment) != std::string::npos) return true;
    return false;
  }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // Deterministic bytes that differ at every offset modulo 251.
  static std::string pattern(std::size_t size, int seed = 7) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) % 251);
    return bytes;
  }

  tolvane::test::FakeHub hub;
  tolvane::test::TemporaryFolder folder;
  platform::MapEnvironment environment;
  std::shared_ptr<platform::VirtualMainLoop> watchdog = std::make_shared<platform::VirtualMainLoop>();
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();

private:
  std::mutex waitsMutex;
  std::vector<double> waits;
  int nullConsole = -1;
  int previousConsole = 2;
};

}  // namespace tessaro::test
