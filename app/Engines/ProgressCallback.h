#pragma once
// A progress callback with the thread it runs on. Downloads and loads report
// from worker threads; the interface must only be touched on the main loop,
// so a callback that names a main loop gets every report posted there as a
// task of its own. Without a main loop the callback runs on the reporting
// thread (for relays that post onward themselves).

#include "platform/core/MainLoop.h"

#include <functional>

namespace tolvane {

struct ProgressCallback {
  // Borrowed: the loop must outlive every report (the application's loop
  // lives for the process).
  platform::MainLoop* mainLoop = nullptr;
  // Takes a fraction from 0 to 1. Empty: reports are dropped.
  std::function<void(double)> onFraction;

  ProgressCallback() = default;
  ProgressCallback(platform::MainLoop& loop, std::function<void(double)> callback)
      : mainLoop(&loop), onFraction(std::move(callback)) {}
  // Runs on the reporting thread.
  explicit ProgressCallback(std::function<void(double)> callback) : onFraction(std::move(callback)) {}

  explicit operator bool() const { return static_cast<bool>(onFraction); }

  // Hands `fraction` to the callback: posted to the main loop when there is
  // one, else called at once. Thread-safe.
  void report(double fraction) const {
    if (!onFraction) return;
    if (mainLoop)
      mainLoop->post([callback = onFraction, fraction] { callback(fraction); });
    else
      onFraction(fraction);
  }
};

}  // namespace tolvane
