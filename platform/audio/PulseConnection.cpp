/*
 * Owns one PulseAudio context and the threaded main loop that drives it. The constructor connects
 * and blocks until the context is ready or has failed, recording the reason in failure_. Callers
 * then use locked() to hold the loop's lock and await() to sleep until an asynchronous query
 * finishes, its callback having signalled the loop.
 */
#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

namespace platform::pulse {

namespace {

// Waking on every context state change lets both the constructor and await() notice a failed
// context.
void signalOnStateChange(pa_context*, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

}  // namespace

Connection::Connection() {
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr) {
    failure_ = "cannot create the sound server's event loop";
    return;
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Tolvane Voice");
  if (context_ == nullptr) {
    failure_ = "cannot create a sound server context";
    return;
  }
  pa_context_set_state_callback(context_, signalOnStateChange, mainloop_);
  // With NOAUTOSPAWN the connect fails when no server runs, instead of starting one.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    failure_ = pa_strerror(pa_context_errno(context_));
    return;
  }
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    failure_ = "cannot start the sound server's event loop";
    return;
  }
  pa_threaded_mainloop_lock(mainloop_);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
      ready_ = true;
      break;
    }
    if (!PA_CONTEXT_IS_GOOD(state)) {
      failure_ = pa_strerror(pa_context_errno(context_));
      break;
    }
    pa_threaded_mainloop_wait(mainloop_);
  }
  pa_threaded_mainloop_unlock(mainloop_);
}

Connection::~Connection() {
  // The loop thread is stopped before the context goes, so no callback runs during teardown.
  if (mainloop_ != nullptr) pa_threaded_mainloop_stop(mainloop_);
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (mainloop_ != nullptr) pa_threaded_mainloop_free(mainloop_);
}

bool Connection::await(pa_operation* operation) {
  if (operation == nullptr) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    // A dead context would never answer, so the operation is cancelled rather than waited on
    // forever.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
      pa_operation_cancel(operation);
      break;
    }
    pa_threaded_mainloop_wait(mainloop_);
  }
  pa_operation_unref(operation);
  return true;
}

void Connection::locked(const std::function<void()>& body) {
  pa_threaded_mainloop_lock(mainloop_);
  try {
    body();
  } catch (...) {
    pa_threaded_mainloop_unlock(mainloop_);
    throw;
  }
  pa_threaded_mainloop_unlock(mainloop_);
}

}  // namespace platform::pulse
