/*
 * Reads and sets the mute state of the server's default sink. Each call gets a connection through
 * connection(), which replaces one that is missing, failed or lost. It then runs one or two
 * synchronous queries, each under the loop's lock and waited out with await(). Sink indexes become
 * device ids by adding one; every method subtracts one again and rejects id 0.
 */
#include "platform/audio/PulseOutputMute.h"

#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <string>

namespace platform {

namespace {

struct SinkQuery {
  pa_threaded_mainloop* mainloop;
  bool found = false;
  std::uint32_t index = PA_INVALID_INDEX;
  bool muted = false;
};

// Fills the query only for an actual sink; a missing index leaves found false, which the methods
// read as no device.
void readSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* query = static_cast<SinkQuery*>(userdata);
  if (eol == 0 && info != nullptr) {
    query->found = true;
    query->index = info->index;
    query->muted = info->mute != 0;
  }
  if (eol != 0) pa_threaded_mainloop_signal(query->mainloop, 0);
}

struct ServerQuery {
  pa_threaded_mainloop* mainloop;
  std::string defaultSink;
};

void readServer(pa_context*, const pa_server_info* info, void* userdata) {
  auto* query = static_cast<ServerQuery*>(userdata);
  if (info != nullptr && info->default_sink_name != nullptr) query->defaultSink = info->default_sink_name;
  pa_threaded_mainloop_signal(query->mainloop, 0);
}

struct Outcome {
  pa_threaded_mainloop* mainloop;
  bool success = false;
};

// The server's acknowledgement; when the operation cannot be sent at all, success stays false.
void readOutcome(pa_context*, int success, void* userdata) {
  auto* outcome = static_cast<Outcome*>(userdata);
  outcome->success = success != 0;
  pa_threaded_mainloop_signal(outcome->mainloop, 0);
}

SinkQuery querySink(pulse::Connection& pulse, std::uint32_t index) {
  SinkQuery query{pulse.mainloop()};
  pulse.locked([&] { pulse.await(pa_context_get_sink_info_by_index(pulse.context(), index, readSink, &query)); });
  return query;
}

}  // namespace

PulseOutputMute::PulseOutputMute() = default;
PulseOutputMute::~PulseOutputMute() = default;

pulse::Connection* PulseOutputMute::connection() {
  if (!connection_ || !connection_->ready() || !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_->context())))
    connection_ = std::make_unique<pulse::Connection>();
  // Null when even a fresh connection is not ready; the methods then answer nullopt or false.
  return connection_->ready() ? connection_.get() : nullptr;
}

std::optional<OutputMute::DeviceID> PulseOutputMute::defaultOutputDevice() {
  auto* pulse = connection();
  if (pulse == nullptr) return std::nullopt;
  ServerQuery server{pulse->mainloop(), {}};
  pulse->locked([&] { pulse->await(pa_context_get_server_info(pulse->context(), readServer, &server)); });
  // Two round trips: the default sink's name, then its index. Example: sink index 0 is reported as
  // device 1.
  if (server.defaultSink.empty()) return std::nullopt;
  SinkQuery sink{pulse->mainloop()};
  pulse->locked([&] {
    pulse->await(pa_context_get_sink_info_by_name(pulse->context(), server.defaultSink.c_str(), readSink, &sink));
  });
  if (!sink.found) return std::nullopt;
  return sink.index + 1;
}

bool PulseOutputMute::hasMute(DeviceID device) {
  auto* pulse = connection();
  // Any sink the server knows counts as having a mute switch.
  return pulse != nullptr && device != 0 && querySink(*pulse, device - 1).found;
}

std::optional<bool> PulseOutputMute::isMuted(DeviceID device) {
  auto* pulse = connection();
  if (pulse == nullptr || device == 0) return std::nullopt;
  const SinkQuery sink = querySink(*pulse, device - 1);
  if (!sink.found) return std::nullopt;
  return sink.muted;
}

bool PulseOutputMute::setMuted(DeviceID device, bool muted) {
  auto* pulse = connection();
  if (pulse == nullptr || device == 0) return false;
  Outcome outcome{pulse->mainloop()};
  pulse->locked([&] {
    pulse->await(
        pa_context_set_sink_mute_by_index(pulse->context(), device - 1, muted ? 1 : 0, readOutcome, &outcome));
  });
  return outcome.success;
}

}  // namespace platform
