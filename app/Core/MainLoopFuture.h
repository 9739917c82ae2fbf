#pragma once
// Hands the result of a future (std::future or std::shared_future) to the
// main loop: `then` runs there with the ready future, never before whenReady
// returns. A future that is not ready yet is waited for on a thread of its
// own, so the main loop never blocks. `loop` must outlive the wait (the
// application's loop lives for the process).

#include "platform/core/MainLoop.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace tolvane {

template <class Future>
void whenReady(platform::MainLoop& loop, Future future, std::function<void(Future&)> then) {
  auto shared = std::make_shared<Future>(std::move(future));
  auto deliver = [shared, then = std::move(then)] { then(*shared); };
  if (!shared->valid() || shared->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    loop.post(std::move(deliver));
    return;
  }
  std::thread([&loop, shared, deliver = std::move(deliver)]() mutable {
    shared->wait();
    loop.post(std::move(deliver));
  }).detach();
}

}  // namespace tolvane
