#pragma once
// When the running process started, on the wall clock, to tell files left by
// earlier processes from those written since.

#include <chrono>
#include <optional>

namespace platform {

// The start of this process, rounded down to the second (the kernel's boot
// time is known to the second); nothing when /proc cannot tell. Thread-safe.
std::optional<std::chrono::system_clock::time_point> processStartTime();

}  // namespace platform
