#pragma once
// A one-line description of the host for the logs, written once per process
// when the package first loads or downloads models, and the process's
// resident memory.
//
// On Linux the facts come from uname, sysconf and the /proc and /sys files:
// the processor's brand string from /proc/cpuinfo ("model name"), else the
// machine's model from the device tree or the firmware tables; the
// processor-translation flag is always false here.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace tessaro {

class AppLogger;

struct SystemInfo {
  struct HostFacts {
    std::string operatingSystem;           // "Linux 6.1.0-18-amd64"
    std::string architecture;              // the one the program is built for: "x86_64", "arm64"
    std::optional<std::string> brandString;
    std::optional<std::string> model;
    long activeProcessors = 0;
    long processors = 0;
    uint64_t physicalMemory = 0;           // bytes
    std::optional<int32_t> translated;     // 1 when running under processor translation
  };

  // The host's facts; the files are read below `root` (a test passes a folder
  // holding its own proc/ and sys/ files).
  static HostFacts readHost(const std::filesystem::path& root = "/");

  // OS + ", arch=" + arch + ", chip=" + chip + ", cores=" + active + "/" +
  // count + ", mem=" + physical memory in binary units + ", rosetta=" +
  // "true"/"false". The chip is the brand string, else the model, else
  // "UnknownChip".
  static std::string summary(const HostFacts& facts);
  static std::string summary();

  // Logs "Host environment: " + summary() at info level on `logger`, once per
  // process (SystemInfoReporter::shared()); later calls do nothing.
  static void logOnce(const AppLogger& logger);

  // The resident and the peak resident size of this process in bytes, or
  // nullopt when /proc cannot tell.
  static std::optional<uint64_t> currentResidentMemoryBytes();
  static std::optional<uint64_t> peakResidentMemoryBytes();

  // Powers of 1024: "512 bytes", "3 KB", "1.5 MB", "23.45 GB".
  static std::string formatByteCount(uint64_t bytes);
};

// Remembers whether the host line was written. One operation at a time.
class SystemInfoReporter {
public:
  static SystemInfoReporter& shared();
  // Runs `log` and returns true only on the first call.
  template <typename Log>
  bool logOnce(Log&& log) {
    std::lock_guard lock(mutex_);
    if (didLog_) return false;
    didLog_ = true;
    log();
    return true;
  }
  bool didLog() const;

private:
  mutable std::mutex mutex_;
  bool didLog_ = false;
};

}  // namespace tessaro
