#pragma once
// Waiting for answers that worker threads post to a virtual main loop.

#include "platform/core/VirtualMainLoop.h"
#include "tests/support/TimeLimit.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tolvane::test {

// Runs `loop` until `done` holds or a generous safety limit has passed;
// returns done(). The limit only keeps a broken test from hanging.
inline bool runLoopUntil(platform::VirtualMainLoop& loop, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + timeLimit(limit);
  while (!done() && std::chrono::steady_clock::now() < end) {
    if (loop.runUntilIdle() == 0) std::this_thread::yield();
  }
  return done();
}

}  // namespace tolvane::test
