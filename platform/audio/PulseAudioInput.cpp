/*
 * Records from a PulseAudio source and cuts the samples into fixed-size buffers. start() builds a
 * Capture and opens a recording stream under the connection's lock, then waits until the server
 * reports the stream ready. From then on the read callback, on the connection's thread, collects
 * float samples in `pending` and hands out whole buffers, while a timer ends the capture if data
 * stops. stop() takes the same lock, delivers the partial rest and detaches everything, so it
 * never overlaps a callback.
 */
#include "platform/audio/PulseAudioInput.h"

#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <stdexcept>

namespace platform {

// Its address is the userdata of the stream and timer callbacks; stopLocked() detaches them before
// capture_ frees it.
struct PulseAudioInput::Capture {
  PulseAudioInput* owner = nullptr;
  pa_stream* stream = nullptr;
  pa_time_event* watchdog = nullptr;
  std::size_t channels = 1;
  std::size_t framesPerBuffer = 4096;
  std::vector<float> pending;
  FrameCallback onFrames;
  FailureCallback onFailure;
  std::chrono::steady_clock::time_point lastData;
  bool failed = true;  // until the stream is ready: start() reports those failures itself

  // Reports at most once and drops both callbacks, so the read callback afterwards only discards
  // data. Before readiness `failed` is still true, so this does nothing and start() throws
  // instead.
  void fail(const std::string& reason) {
    if (failed) return;
    failed = true;
    if (onFailure) onFailure(reason);
    onFrames = nullptr;
    onFailure = nullptr;
  }
};

namespace {

struct SourceList {
  pa_threaded_mainloop* mainloop;
  std::vector<AudioInputDevice> devices;
};

struct SourceFormat {
  pa_threaded_mainloop* mainloop;
  AudioInputFormat format;
};

struct DefaultSource {
  pa_threaded_mainloop* mainloop;
  std::string name;
};

// Called once per source, then once more with eol set (also on error); only that last call wakes
// the waiting thread.
void collectSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* list = static_cast<SourceList*>(userdata);
  // Monitors of outputs are not microphones.
  if (eol == 0 && info != nullptr && info->monitor_of_sink == PA_INVALID_INDEX)
    list->devices.push_back({info->name, info->description ? info->description : info->name});
  if (eol != 0) pa_threaded_mainloop_signal(list->mainloop, 0);
}

void readSourceFormat(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* result = static_cast<SourceFormat*>(userdata);
  if (eol == 0 && info != nullptr)
    result->format = {static_cast<double>(info->sample_spec.rate), static_cast<int>(info->sample_spec.channels)};
  if (eol != 0) pa_threaded_mainloop_signal(result->mainloop, 0);
}

void readDefaultSource(pa_context*, const pa_server_info* info, void* userdata) {
  auto* result = static_cast<DefaultSource*>(userdata);
  if (info != nullptr && info->default_source_name != nullptr) result->name = info->default_source_name;
  pa_threaded_mainloop_signal(result->mainloop, 0);
}

}  // namespace

PulseAudioInput::PulseAudioInput() = default;

PulseAudioInput::~PulseAudioInput() { stop(); }

pulse::Connection& PulseAudioInput::connection() {
  // Reconnect after the server went away (a restart of the sound server).
  if (!connection_ || !connection_->ready() ||
      !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_->context()))) {
    // While a capture runs, its stream, timer and stop() all use this connection, so a stale one
    // is kept rather than freed under them; callers check ready() themselves.
    if (!capture_) connection_ = std::make_unique<pulse::Connection>();
  }
  return *connection_;
}

std::vector<AudioInputDevice> PulseAudioInput::devices() {
  auto& pulse = connection();
  if (!pulse.ready()) return {};
  SourceList list{pulse.mainloop(), {}};
  pulse.locked([&] { pulse.await(pa_context_get_source_info_list(pulse.context(), collectSource, &list)); });
  return list.devices;
}

bool PulseAudioInput::selectDevice(const std::optional<std::string>& uid) {
  // Cleared first, so an unknown uid leaves the server's default, and an empty uid also means the
  // default. Monitor sources cannot be chosen because devices() leaves them out.
  selected_.reset();
  if (!uid || uid->empty()) return true;
  for (const auto& device : devices()) {
    if (device.uid == *uid) {
      selected_ = uid;
      return true;
    }
  }
  return false;
}

// Without a selection, the server's current default is asked on each call; the result is empty
// when it cannot be read.
std::string PulseAudioInput::resolvedSourceName() {
  if (selected_) return *selected_;
  auto& pulse = connection();
  DefaultSource result{pulse.mainloop(), {}};
  pulse.locked([&] { pulse.await(pa_context_get_server_info(pulse.context(), readDefaultSource, &result)); });
  return result.name;
}

AudioInputFormat PulseAudioInput::inputFormat() {
  auto& pulse = connection();
  if (!pulse.ready()) return {};
  const std::string name = resolvedSourceName();
  if (name.empty()) return {};
  SourceFormat result{pulse.mainloop(), {}};
  pulse.locked([&] {
    pulse.await(pa_context_get_source_info_by_name(pulse.context(), name.c_str(), readSourceFormat, &result));
  });
  return result.format;
}

void PulseAudioInput::start(std::size_t framesPerBuffer, FrameCallback onFrames, FailureCallback onFailure) {
  // Only one capture runs, and with capture_ empty connection() may replace a dead connection.
  stop();
  auto& pulse = connection();
  if (!pulse.ready()) throw std::runtime_error("The sound server is not available: " + pulse.failure());
  const AudioInputFormat format = inputFormat();
  if (format.sampleRate <= 0 || format.channels <= 0)
    throw std::runtime_error("The input device reports no usable format.");
  const std::string source = resolvedSourceName();

  auto capture = std::make_unique<Capture>();
  capture->owner = this;
  capture->channels = static_cast<std::size_t>(format.channels);
  capture->framesPerBuffer = std::max<std::size_t>(1, framesPerBuffer);
  capture->onFrames = std::move(onFrames);
  capture->onFailure = std::move(onFailure);
  capture->pending.reserve(capture->framesPerBuffer * capture->channels);

  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = static_cast<std::uint32_t>(format.sampleRate);
  spec.channels = static_cast<std::uint8_t>(format.channels);

  std::string error;
  pulse.locked([&] {
    pa_stream* stream = pa_stream_new(pulse.context(), "Dictation", &spec, nullptr);
    if (stream == nullptr) {
      error = pa_strerror(pa_context_errno(pulse.context()));
      return;
    }
    Capture* c = capture.get();
    c->stream = stream;
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* s, void* userdata) {
          auto* c = static_cast<Capture*>(userdata);
          const pa_stream_state_t state = pa_stream_get_state(s);
          if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) c->fail("The input device went away.");
          // Wakes the readiness wait below. Before readiness fail() does nothing, so a failing
          // connect surfaces as start()'s throw.
          pa_threaded_mainloop_signal(c->owner->connection_->mainloop(), 0);
        },
        c);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* s, std::size_t, void* userdata) {
          auto* c = static_cast<Capture*>(userdata);
          const void* data = nullptr;
          std::size_t bytes = 0;
          // Drains all that is readable. A null pointer with a nonzero size is a hole: it is
          // dropped with no samples added. After fail() onFrames is empty and data is only
          // dropped.
          while (pa_stream_readable_size(s) > 0) {
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) break;
            if (data != nullptr && c->onFrames) {
              const auto* samples = static_cast<const float*>(data);
              c->pending.insert(c->pending.end(), samples, samples + bytes / sizeof(float));
              c->lastData = std::chrono::steady_clock::now();
              // Example: 4096 frames of 2 channels make blocks of 8192 floats; with 10000 floats
              // pending, one block goes out and the 1808 after it stay for later. The span points
              // into `pending`, so callbacks must copy what they keep.
              const std::size_t block = c->framesPerBuffer * c->channels;
              std::size_t at = 0;
              while (c->pending.size() - at >= block) {
                c->onFrames(std::span<const float>(c->pending.data() + at, block), c->framesPerBuffer);
                at += block;
              }
              c->pending.erase(c->pending.begin(), c->pending.begin() + static_cast<std::ptrdiff_t>(at));
            }
            pa_stream_drop(s);
          }
        },
        c);

    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // The server sends in fragments; what sits in an unfinished fragment at
    // stop is lost, so keep fragments short (20 ms) and collect buffers here.
    attributes.fragsize = static_cast<std::uint32_t>(spec.rate / 50 * c->channels * sizeof(float));
    // Example: 48000 Hz stereo gives 960 frames × 2 channels × 4 bytes = 7680 bytes per fragment.
    pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
    // A chosen device that goes away must end the capture, not move it
    // silently to another microphone.
    if (selected_) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, source.empty() ? nullptr : source.c_str(), &attributes, flags) < 0) {
      error = pa_strerror(pa_context_errno(pulse.context()));
      return;
    }
    // pa_threaded_mainloop_wait releases the lock while asleep; the state callback's signal wakes
    // it.
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) {
        error = pa_strerror(pa_context_errno(pulse.context()));
        return;
      }
      pa_threaded_mainloop_wait(pulse.mainloop());
    }
    c->lastData = std::chrono::steady_clock::now();
    c->failed = false;
    // The stall watchdog: a device that stops delivering ends the capture.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(pulse.mainloop());
    // Checks every 500 ms. After more than kStallLimit (3 s) without data it fails the capture and
    // is not rearmed, staying idle until stopLocked() frees it.
    c->watchdog = api->time_new(
        api, nullptr,
        [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata) {
          auto* c = static_cast<Capture*>(userdata);
          if (std::chrono::steady_clock::now() - c->lastData > kStallLimit) {
            c->fail("The input device stopped delivering sound.");
            return;
          }
          timeval next{};
          pa_timeval_add(pa_gettimeofday(&next), 500 * PA_USEC_PER_MSEC);
          api->time_restart(event, &next);
        },
        c);
    timeval first{};
    pa_timeval_add(pa_gettimeofday(&first), 500 * PA_USEC_PER_MSEC);
    api->time_restart(c->watchdog, &first);
  });
  // Stored even on error, so stop() can disconnect a half-built stream before the throw.
  capture_ = std::move(capture);
  if (!error.empty()) {
    stop();
    throw std::runtime_error("The microphone could not be started: " + error);
  }
}

void PulseAudioInput::stop() {
  if (!capture_) return;
  // Holding the main-loop lock keeps every stream and timer callback from running meanwhile.
  connection_->locked([&] { stopLocked(); });
  capture_.reset();
}

void PulseAudioInput::stopLocked() {
  Capture* c = capture_.get();
  // The last, partial buffer holds the end of what the user said.
  if (c->onFrames && !c->failed && c->pending.size() >= c->channels)
    c->onFrames(std::span<const float>(c->pending.data(), c->pending.size() / c->channels * c->channels),
                c->pending.size() / c->channels);
  c->pending.clear();
  c->onFrames = nullptr;
  c->onFailure = nullptr;
  if (c->watchdog != nullptr) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_->mainloop());
    api->time_free(c->watchdog);
    c->watchdog = nullptr;
  }
  if (c->stream != nullptr) {
    // Detached before the disconnect so no callback reaches a Capture that is about to be freed.
    pa_stream_set_state_callback(c->stream, nullptr, nullptr);
    pa_stream_set_read_callback(c->stream, nullptr, nullptr);
    pa_stream_disconnect(c->stream);
    pa_stream_unref(c->stream);
    c->stream = nullptr;
  }
}

}  // namespace platform
