#pragma once
// Byte counts of single files turned into one overall DownloadProgress:
// ProgressReporter for files fetched one after another, ConcurrentProgress for
// files fetched by several threads at once (its fractions never decrease).

#include "TessaroAudio/Shared/Download/DownloadProgress.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace tessaro {

using LiveBytesCallback = std::function<void(std::int64_t bytesWritten, std::int64_t expectedSize)>;

// The share f of the download phase: 1 without files, bytes done / total when
// the total is known, else files done / files; capped at 1.
double downloadFraction(std::int64_t bytesDone, std::int64_t totalBytes, int filesDone, int totalFiles);

struct ProgressReporter {
  DownloadProgressHandler handler;
  // The share of the caller's progress bar the download covers (1.0 for a
  // folder, 0.5 for a model set whose loading fills the other half).
  double downloadPhaseWeight = 1.0;

  // For file `fileIndex` of a one-after-another download; empty without a
  // handler. Reports nothing when `totalBytes` < 1.
  LiveBytesCallback liveBytesCallback(std::int64_t baseBytes, std::int64_t totalBytes, int fileIndex,
                                      int totalFiles) const;
};

class ConcurrentProgress {
public:
  ConcurrentProgress(ProgressReporter reporter, std::int64_t totalBytes, int totalFiles);

  // Empty without a handler. Thread-safe.
  LiveBytesCallback liveBytesCallback(int fileIndex);
  // Thread-safe.
  void markFileCompleted(int fileIndex, std::int64_t size);
  int completedFiles() const;

private:
  void emitLocked(int phaseFiles);

  const ProgressReporter reporter_;
  const std::int64_t totalBytes_;
  const int totalFiles_;
  mutable std::mutex mutex_;
  std::map<int, std::int64_t> inFlightBytes_;
  std::int64_t completedBytes_ = 0;
  int completedFiles_ = 0;
  double maxFraction_ = 0;
};

}  // namespace tessaro
