/*
 * Converts per-file byte counts into overall DownloadProgress reports through the shared
 * downloadFraction formula. ProgressReporter's callbacks serve sequential downloads, offsetting
 * the current file's count by baseBytes. ConcurrentProgress keeps, under one mutex, the bytes of
 * finished files plus each in-flight file's latest count, and reports the highest fraction seen so
 * far.
 */
#include "TessaroAudio/Shared/Download/DownloadProgressReporting.h"

#include <algorithm>

namespace tessaro {

double downloadFraction(std::int64_t bytesDone, std::int64_t totalBytes, int filesDone, int totalFiles) {
  if (totalFiles < 1) return 1.0;
  // E.g. 300 of 1200 bytes gives 0.25; counts above the total, such as a file larger than listed,
  // cap at 1.
  if (totalBytes >= 1) return std::min(static_cast<double>(bytesDone) / static_cast<double>(totalBytes), 1.0);
  return std::min(static_cast<double>(filesDone) / totalFiles, 1.0);
}

LiveBytesCallback ProgressReporter::liveBytesCallback(std::int64_t baseBytes, std::int64_t totalBytes, int fileIndex,
                                                      int totalFiles) const {
  if (!handler) return {};
  return [handler = handler, weight = downloadPhaseWeight, baseBytes, totalBytes, fileIndex, totalFiles](
             std::int64_t written, std::int64_t) {
    if (totalBytes < 1) return;
    double f = downloadFraction(baseBytes + written, totalBytes, fileIndex, totalFiles);
    handler({weight * f, DownloadPhase::downloading(fileIndex, totalFiles)});
  };
}

ConcurrentProgress::ConcurrentProgress(ProgressReporter reporter, std::int64_t totalBytes, int totalFiles)
    : reporter_(std::move(reporter)), totalBytes_(totalBytes), totalFiles_(totalFiles) {}

LiveBytesCallback ConcurrentProgress::liveBytesCallback(int fileIndex) {
  if (!reporter_.handler) return {};
  // Captures this, so the ConcurrentProgress must outlive every callback it hands out.
  return [this, fileIndex](std::int64_t written, std::int64_t) {
    if (totalBytes_ < 1) return;
    std::lock_guard lock(mutex_);
    // Stores the latest count rather than an increment, so repeated reports for one file are not
    // summed.
    inFlightBytes_[fileIndex] = written;
    emitLocked(completedFiles_);
  };
}

void ConcurrentProgress::markFileCompleted(int fileIndex, std::int64_t size) {
  std::lock_guard lock(mutex_);
  // The file's in-flight entry is replaced by its final size so its bytes are not counted twice; a
  // negative size counts as 0.
  inFlightBytes_.erase(fileIndex);
  completedBytes_ += std::max<std::int64_t>(size, 0);
  ++completedFiles_;
  emitLocked(completedFiles_);
}

int ConcurrentProgress::completedFiles() const {
  std::lock_guard lock(mutex_);
  return completedFiles_;
}

void ConcurrentProgress::emitLocked(int phaseFiles) {
  std::int64_t done = completedBytes_;
  for (const auto& [index, bytes] : inFlightBytes_) done += bytes;
  double value = reporter_.downloadPhaseWeight * downloadFraction(done, totalBytes_, phaseFiles, totalFiles_);
  // A running maximum keeps reports from going backwards when a file's reported count drops.
  maxFraction_ = std::max(maxFraction_, value);
  if (reporter_.handler) reporter_.handler({maxFraction_, DownloadPhase::downloading(phaseFiles, totalFiles_)});
}

}  // namespace tessaro
