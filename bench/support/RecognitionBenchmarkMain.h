#pragma once
// The main() of a benchmark program that recognizes speech or generates text
// in its own process: its threads wait for each other as the application's
// do (platform::runWithBriefOpenMpSpin), so that its figures are the
// application's.

#include "platform/core/OpenMpWait.h"

#include <benchmark/benchmark.h>

namespace tolvane::bench {

inline int runRecognitionBenchmarks(int argc, char** argv) {
  platform::runWithBriefOpenMpSpin(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tolvane::bench
