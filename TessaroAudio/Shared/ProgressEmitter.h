#pragma once
// Publishes the progress of long batch transcriptions. A session opens with
// 0.0, carries values clamped to 0…1 and ends with 1.0 or with the
// transcription's error. One operation at a time (one mutex); callable from
// any thread.

#include "TessaroAudio/Shared/ProgressStream.h"

#include <exception>
#include <mutex>
#include <optional>

namespace tessaro {

class ProgressEmitter {
public:
  // The open session's stream, or a new session's (whose first value is 0.0).
  ProgressStream ensureSession();

  // Yields `progress` clamped to 0…1 to the open session; nothing without one.
  void report(double progress);

  // Yields 1.0 and ends the open session normally; nothing without one.
  void finishSession();

  // Ends the open session with `error` (no 1.0); the next ensureSession()
  // opens a new session.
  void failSession(std::exception_ptr error);

private:
  // Either both are present (a session is open) or neither is.
  struct Session {
    ProgressStream stream;
    ProgressContinuation continuation;
  };
  std::mutex mutex_;
  std::optional<Session> session_;
};

}  // namespace tessaro
