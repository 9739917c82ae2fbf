#pragma once
// How many processors this process may run on.

namespace platform {

// The processors the calling thread's affinity mask allows (a container's CPU
// set, taskset): what threads of ours can actually run on at once. At least 1.
int allowedProcessors();

}  // namespace platform
