/*
 * Re-executes /proc/self/exe with GOMP_SPINCOUNT set; the restarted program then finds the
 * variable set and runs on.
 */
#include "platform/core/OpenMpWait.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

void runWithBriefOpenMpSpin(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv(openMpSpinVariable)) return;
  if (setenv(openMpSpinVariable, openMpSpinRounds, 1) != 0) return;
  execv("/proc/self/exe", argv);
}

}  // namespace platform
