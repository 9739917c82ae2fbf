#pragma once
// Limits on waits for other processes and threads. The limits only keep a
// broken test from hanging; sanitized builds run several times slower, so
// every limit is multiplied by the factor the build was configured with
// (TOLVANE_TEST_TIME_SCALE, 1 in an ordinary build).

#include <chrono>

namespace tolvane::test {

int timeScale();

inline std::chrono::milliseconds timeLimit(std::chrono::milliseconds limit) { return limit * timeScale(); }

}  // namespace tolvane::test
