#pragma once
// One HTTP transfer of a model file into its partial file: appends each chunk
// as it arrives, reports bytes, and runs the stall watchdog that cancels a
// transfer bringing fewer than `minStallBytes` per `stallWindow`. Used by
// FileDownloader::streamDownload, one delegate per transfer.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/MainLoop.h"
#include "platform/http/HttpClient.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class StreamingDownloadDelegate final : public platform::HttpTransferDelegate,
                                        public std::enable_shared_from_this<StreamingDownloadDelegate> {
public:
  using OnProgress = std::function<void(std::int64_t bytesWritten, std::int64_t expectedTotal)>;
  using OnResponse = std::function<void(const platform::HttpResponse&)>;

  StreamingDownloadDelegate(std::filesystem::path destination, std::int64_t resumeOffset, std::string path,
                            std::int64_t minStallBytes, double stallWindow, OnProgress onProgress,
                            OnResponse onResponse);
  ~StreamingDownloadDelegate() override;

  // All stall timers of the process run here: one private serial thread
  // unless a test installs its own loop (a platform::VirtualMainLoop it
  // advances). Thread-safe.
  static platform::MainLoop& watchdogQueue();
  static void setWatchdogQueue(std::shared_ptr<platform::MainLoop> queue);

  // Links the transfer's own cancellation and arms the watchdog. Returns
  // false (and arms nothing) when the caller has already cancelled.
  bool attach(std::shared_ptr<platform::CancellationSource> transfer);
  // One watchdog tick.
  void checkStall();
  // The caller's cancellation: marks the transfer cancelled and stops it.
  void cancelByCaller();
  // Called once the transfer has returned or failed: stops the watchdog and
  // closes the file. Returns the error to report instead of the transfer's
  // own outcome (a stall, a file error), if any.
  std::exception_ptr complete();

  Disposition didReceiveResponse(const platform::HttpResponse& response) override;
  bool didReceiveData(std::span<const std::byte> chunk) override;

private:
  struct State {
    std::shared_ptr<platform::CancellationSource> task;
    int handle = -1;
    std::int64_t bytesWritten = 0;
    std::int64_t expectedTotal = -1;
    std::exception_ptr writeError;
    bool finished = false;
    std::optional<platform::MainLoop::TimerId> watchdog;
    std::shared_ptr<platform::MainLoop> watchdogLoop;
    std::int64_t bytesAtWindowStart = 0;
    bool stalled = false;
    bool cancelled = false;
  };

  const std::filesystem::path destination_;
  const std::int64_t resumeOffset_;
  const std::string path_;
  const std::int64_t minStallBytes_;
  const double stallWindow_;
  const OnProgress onProgress_;
  const OnResponse onResponse_;
  const AppLogger logger_{"DownloadUtils"};
  std::mutex mutex_;
  State state_;
};

}  // namespace tessaro
