#pragma once
// How long the threads that compute a recognition spin while they wait for
// each other. ggml's OpenMP threads meet at a barrier after every graph node,
// and libgomp lets a waiting thread spin for 300,000 rounds (milliseconds)
// before it sleeps. On processors that other programs also use (a build, a
// game, a video), the spinning threads take the time that the one thread
// still computing needs, and a recognition of a second takes ten. Sleeping at
// once (OMP_WAIT_POLICY=passive) costs a wake-up at every node instead, a
// tenth of a second and more per dictation on idle processors. A spin of
// openMpSpinRounds covers the short waits of idle processors; on busy ones a
// recognition also takes fewer threads (FreeProcessors.h).
//
// libgomp reads these settings once, when the program is loaded, before
// main() runs; setting a variable later changes nothing. A program can only
// choose for itself by running itself again with the variable set.

namespace platform {

inline constexpr const char* openMpSpinVariable = "GOMP_SPINCOUNT";
inline constexpr const char* openMpSpinRounds = "20000";

// When the environment chooses no wait of its own (neither OMP_WAIT_POLICY
// nor GOMP_SPINCOUNT is set), sets GOMP_SPINCOUNT to openMpSpinRounds and
// runs this program again from its start with the same arguments (`argv` of
// main); it does not return then. Returns when the environment has chosen,
// and when the program cannot be run again (it then goes on with the
// runtime's default). Call it first in main(), before any thread starts.
void runWithBriefOpenMpSpin(char** argv);

}  // namespace platform
