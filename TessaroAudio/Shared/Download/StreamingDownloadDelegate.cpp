/*
 * Streams one HTTP transfer's body into a partial file on disk and cancels the transfer when it
 * stalls. didReceiveResponse opens the destination and either appends to it (a 206 that resumes at
 * resumeOffset_) or empties it. didReceiveData writes each chunk in full and reports progress.
 * complete closes the file and returns a stall or file error, if any. attach stores the transfer's
 * cancellation source and arms a repeating timer on a process-wide loop; the timer reaches
 * checkStall only through a weak pointer. All state sits in state_ under mutex_, and once complete
 * has run, attach arms nothing and checkStall does nothing.
 */
#include "TessaroAudio/Shared/Download/StreamingDownloadDelegate.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "platform/http/SerialTimerQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

namespace tessaro {
namespace {

// Guards installedQueue, so a test installing its own loop cannot race the lazy creation in
// currentQueue.
std::mutex queueMutex;
std::shared_ptr<platform::MainLoop>& installedQueue() {
  static std::shared_ptr<platform::MainLoop> queue;
  return queue;
}

// Creates a SerialTimerQueue the first time no loop is installed. The returned shared_ptr keeps
// the loop alive for the caller even if setWatchdogQueue replaces it meanwhile.
std::shared_ptr<platform::MainLoop> currentQueue() {
  std::lock_guard lock(queueMutex);
  auto& queue = installedQueue();
  if (!queue) queue = std::make_shared<platform::SerialTimerQueue>();
  return queue;
}

// "bytes a-b/total" → a, or nullopt.
std::optional<std::int64_t> rangeStart(const std::string& contentRange) {
  auto space = contentRange.find(' ');
  if (space == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const char* start = contentRange.c_str() + space + 1;
  long long value = std::strtoll(start, &end, 10);
  if (end == start || *end != '-') return std::nullopt;
  return value;
}

// The number after the last "/" when it is a decimal integer.
std::optional<std::int64_t> rangeTotal(const std::string& contentRange) {
  auto slash = contentRange.rfind('/');
  if (slash == std::string::npos || slash + 1 >= contentRange.size()) return std::nullopt;
  const char* start = contentRange.c_str() + slash + 1;
  char* end = nullptr;
  long long value = std::strtoll(start, &end, 10);
  if (end == start || *end != '\0' || !std::isdigit(static_cast<unsigned char>(*start))) return std::nullopt;
  return value;
}

// Empties the file and rewinds. A file that is already empty is not
// truncated: on ext4 a truncation to zero makes the final close() start
// writing back the whole new contents at once, which costs a large download
// about a third of its speed.
bool truncateToEmpty(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return false;
  if (status.st_size > 0 && ::ftruncate(handle, 0) != 0) return false;
  // ftruncate leaves the file offset where it was, so the seek is what puts the next write at byte
  // 0.
  return ::lseek(handle, 0, SEEK_SET) >= 0;
}

// Wraps the current errno with a message such as "Cannot open <path>". It is meant to be called
// straight after the failing system call.
std::system_error fileError(const std::string& what, const std::filesystem::path& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

StreamingDownloadDelegate::StreamingDownloadDelegate(std::filesystem::path destination, std::int64_t resumeOffset,
                                                     std::string path, std::int64_t minStallBytes, double stallWindow,
                                                     OnProgress onProgress, OnResponse onResponse)
    : destination_(std::move(destination)),
      resumeOffset_(resumeOffset),
      path_(std::move(path)),
      minStallBytes_(minStallBytes),
      stallWindow_(stallWindow),
      onProgress_(std::move(onProgress)),
      onResponse_(std::move(onResponse)) {}

// The descriptor is still open here only when complete() was never called.
StreamingDownloadDelegate::~StreamingDownloadDelegate() {
  if (state_.handle >= 0) ::close(state_.handle);
}

platform::MainLoop& StreamingDownloadDelegate::watchdogQueue() { return *currentQueue(); }

// Only watchdogs armed afterwards use the new loop. An armed watchdog keeps its own loop in
// state_.watchdogLoop, so complete cancels it on the loop it was armed on.
void StreamingDownloadDelegate::setWatchdogQueue(std::shared_ptr<platform::MainLoop> queue) {
  std::lock_guard lock(queueMutex);
  installedQueue() = std::move(queue);
}

bool StreamingDownloadDelegate::attach(std::shared_ptr<platform::CancellationSource> transfer) {
  {
    std::lock_guard lock(mutex_);
    // A caller cancellation before linking: finishing here leaves checkStall inert, and false
    // tells the caller the transfer is already cancelled.
    if (state_.cancelled) {
      state_.finished = true;
      return false;
    }
    state_.task = std::move(transfer);
  }
  // A threshold below 1 or a non-positive window disables the watchdog; the task stays linked for
  // cancelByCaller.
  if (minStallBytes_ < 1 || stallWindow_ <= 0) return true;
  // Fetched while mutex_ is released, so queueMutex and mutex_ are never held together.
  auto loop = currentQueue();
  std::weak_ptr<StreamingDownloadDelegate> weak = weak_from_this();
  // Example: stallWindow_ 30.0 becomes a 30-second tick; duration_cast truncates anything finer
  // than Duration's unit.
  auto window = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(stallWindow_));
  std::lock_guard lock(mutex_);
  // complete() may have run while the lock was released, and a timer armed now would never be
  // cancelled.
  if (state_.finished) return true;
  state_.watchdogLoop = loop;
  // weak_from_this is empty unless the delegate is owned by a shared_ptr; in that case every tick
  // does nothing.
  state_.watchdog = loop->scheduleRepeating(window, [weak] {
    if (auto self = weak.lock()) self->checkStall();
  });
  return true;
}

void StreamingDownloadDelegate::checkStall() {
  std::shared_ptr<platform::CancellationSource> task;
  {
    std::lock_guard lock(mutex_);
    // Nothing to do once finished or already flagged, nor before attach has linked a task.
    if (state_.finished || state_.stalled || !state_.task) return;
    // Each tick measures only bytes since the previous tick. Example: minStallBytes_ 1000, window
    // start 5000, now 5600: delta is 600 < 1000, so the transfer is stalled.
    std::int64_t delta = state_.bytesWritten - state_.bytesAtWindowStart;
    state_.bytesAtWindowStart = state_.bytesWritten;
    if (delta >= minStallBytes_) return;
    // Makes complete() report DownloadError::stalled in place of the transfer's own outcome.
    state_.stalled = true;
    task = state_.task;
  }
  // Logging and cancel() run after the lock is released, so cancel() is never called under mutex_.
  logger_.warning("Download of " + path_ + " stalled (<" + std::to_string(minStallBytes_) + " bytes in " +
                  std::to_string(static_cast<long long>(std::trunc(stallWindow_))) + "s); cancelling for retry.");
  task->cancel();
}

void StreamingDownloadDelegate::cancelByCaller() {
  std::shared_ptr<platform::CancellationSource> task;
  {
    std::lock_guard lock(mutex_);
    // Set even without a task, so a later attach refuses to link and returns false.
    state_.cancelled = true;
    task = state_.task;
  }
  if (task) task->cancel();
}

std::exception_ptr StreamingDownloadDelegate::complete() {
  std::optional<platform::MainLoop::TimerId> watchdog;
  std::shared_ptr<platform::MainLoop> loop;
  std::exception_ptr outcome;
  {
    std::lock_guard lock(mutex_);
    // The timer id is moved out and reset under the lock, so a second complete() finds no timer to
    // cancel.
    watchdog = state_.watchdog;
    loop = state_.watchdogLoop;
    state_.watchdog.reset();
    state_.finished = true;
    state_.task.reset();
    if (state_.handle >= 0) {
      ::close(state_.handle);
      state_.handle = -1;
    }
    // A stall takes precedence over a recorded write error.
    if (state_.stalled) {
      outcome = std::make_exception_ptr(DownloadError::stalled(path_, stallWindow_));
    } else if (state_.writeError) {
      outcome = state_.writeError;
    }
  }
  // Cancelled outside mutex_; a tick already waiting on the lock then sees finished and returns.
  if (watchdog && loop) loop->cancel(*watchdog);
  return outcome;
}

StreamingDownloadDelegate::Disposition StreamingDownloadDelegate::didReceiveResponse(
    const platform::HttpResponse& response) {
  // Called for every status, before the file is touched.
  if (onResponse_) onResponse_(response);
  // For a non-2xx response no file is opened; handle stays -1, so didReceiveData drops the body.
  if (response.statusCode < 200 || response.statusCode > 299) return Disposition::allow;

  std::int64_t base = 0;
  std::exception_ptr error;
  // O_CREAT without O_TRUNC keeps an existing partial file for resuming; mode 0600 applies only
  // when the file is created.
  int handle = ::open(destination_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  auto contentRange = response.headers.value("Content-Range");
  if (handle < 0) {
    error = std::make_exception_ptr(fileError("Cannot open", destination_));
  } else if (response.statusCode == 206 && contentRange && rangeStart(*contentRange) == resumeOffset_) {
    // The server continues exactly where the partial file ends.
    if (::lseek(handle, 0, SEEK_END) < 0) error = std::make_exception_ptr(fileError("Cannot seek in", destination_));
    // Progress counts from the file's start. Example: resumeOffset_ 1000 plus Content-Length 500
    // gives a total of 1500.
    base = resumeOffset_;
  } else if (response.statusCode == 206 && (!contentRange || rangeStart(*contentRange) != 0)) {
    // A range that does not start at the resume offset (or at 0) cannot be
    // appended: the partial file starts over on the next attempt.
    if (!truncateToEmpty(handle)) {
      error = std::make_exception_ptr(fileError("Cannot truncate", destination_));
    } else {
      // "?" when Content-Range is missing or its start cannot be parsed.
      std::string start = contentRange && rangeStart(*contentRange) ? std::to_string(*rangeStart(*contentRange)) : "?";
      error = std::make_exception_ptr(DownloadError::invalidArtifact(
          path_, "server resumed at byte " + start + " instead of byte " + std::to_string(resumeOffset_)));
    }
  } else if (!truncateToEmpty(handle)) {
    // A 200 (or a range from byte 0) carries the whole file.
    error = std::make_exception_ptr(fileError("Cannot truncate", destination_));
  }

  // The Content-Range total wins, then base plus Content-Length, else -1 for unknown.
  std::int64_t total = -1;
  if (contentRange) {
    if (auto parsed = rangeTotal(*contentRange)) total = *parsed;
  }
  // A length no file can have (the sum leaves the 64-bit range) leaves the total unknown.
  if (total < 0 && response.expectedContentLength >= 0 &&
      __builtin_add_overflow(base, response.expectedContentLength, &total))
    total = -1;

  // Opening, seeking and truncating ran unlocked; only the hand-over into state_ needs mutex_.
  std::lock_guard lock(mutex_);
  if (error) {
    if (handle >= 0) ::close(handle);
    // A stored error makes didReceiveData refuse chunks and complete() return it.
    state_.writeError = error;
    return Disposition::cancel;
  }
  state_.handle = handle;
  state_.bytesWritten = base;
  state_.expectedTotal = total;
  return Disposition::allow;
}

bool StreamingDownloadDelegate::didReceiveData(std::span<const std::byte> chunk) {
  std::int64_t written, total;
  {
    std::lock_guard lock(mutex_);
    // Also true after complete() has closed the file.
    if (state_.handle < 0) return true;  // a non-2xx body: dropped
    if (state_.writeError) return false;
    const std::byte* data = chunk.data();
    size_t remaining = chunk.size();
    // write may accept only part of the chunk, so it loops until all bytes are written and retries
    // on EINTR.
    while (remaining > 0) {
      ssize_t count = ::write(state_.handle, data, remaining);
      if (count < 0) {
        if (errno == EINTR) continue;
        state_.writeError = std::make_exception_ptr(fileError("Cannot write", destination_));
        // Marked cancelled as well, so a later attach refuses to link the transfer.
        state_.cancelled = true;
        return false;
      }
      data += count;
      remaining -= static_cast<size_t>(count);
    }
    state_.bytesWritten += static_cast<std::int64_t>(chunk.size());
    written = state_.bytesWritten;
    total = state_.expectedTotal;
  }
  // Called outside the lock; total is -1 when no length was known.
  if (onProgress_) onProgress_(written, total);
  return true;
}

}  // namespace tessaro
