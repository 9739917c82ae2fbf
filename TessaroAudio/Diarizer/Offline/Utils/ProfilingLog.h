#pragma once
// The offline stages' timing lines: "[Profiling] " + message on standard
// error.

#include "TessaroAudio/Shared/AppLogger.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tessaro {

// Writes "[Profiling] " + message + "\n" to standard error in one write. A
// failed write is logged as a warning on `profilingLogger` ("Failed to write
// profiling log: " + reason); never throws.
void emitProfileLog(std::string_view message, const AppLogger& profilingLogger);

// Seconds from `start` to now, for the timing lines.
double secondsSince(std::chrono::steady_clock::time_point start);

}  // namespace tessaro
