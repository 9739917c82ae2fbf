#pragma once
// The speech package's log writes every warning to standard error; a fuzz run
// that provokes thousands of them is faster and readable without them.

#include "TessaroAudio/Shared/AppLogger.h"

#include <fcntl.h>

namespace tolvane::fuzz {

inline int silenceLog() {
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  tessaro::AppLogger::setConsoleDescriptor(devNull);
  return devNull;
}

}  // namespace tolvane::fuzz
