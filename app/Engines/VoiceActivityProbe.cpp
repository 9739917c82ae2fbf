#include "app/Engines/VoiceActivityProbe.h"

#include "platform/core/FreeProcessors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane {

namespace {

// Each gap between two speech segments counts as this much speech: whisper's
// own filtering joins the segments with 0.1 s of overlap and 0.1 s of silence,
// so the audio the encoder sees is that much longer than the speech.
constexpr double gapSeconds = 0.2;
// Segment times are in hundredths of a second.
constexpr double ticksPerSecond = 100.0;
constexpr double sampleRate = 16000.0;
// The detector judges whole windows of 512 samples, the last one padded
// with silence, so its segments may reach this far past the audio (with
// room to spare).
constexpr double windowPaddingSeconds = 0.1;
// whisper.cpp joins segments less than this far apart into one; a fixed
// number of its code, not a parameter.
constexpr double joinGapSeconds = 0.2;
// Each segment end is rounded to the nearest hundredth, so a segment may
// count up to this much longer than the audio it covers.
constexpr double roundingPerSegment = 0.01;

}  // namespace

VoiceActivityProbe::VoiceActivityProbe(int threads)
    : threads_(std::max(1, threads)), contexts_(static_cast<std::size_t>(threads_), nullptr) {}

VoiceActivityProbe::~VoiceActivityProbe() {
  for (whisper_vad_context* context : contexts_) {
    if (context != nullptr) whisper_vad_free(context);
  }
}

std::optional<double> VoiceActivityProbe::speechSeconds(const std::vector<float>& samples,
                                                        const std::string& modelPath) {
  // The detector's threads wait for each other after every graph node: one
  // sharing its processor with a busy program holds all the others back.
  const int threads = std::min(threads_, platform::FreeProcessors::shared().count());
  std::lock_guard lock(mutex_);
  whisper_vad_context*& context = contexts_[static_cast<std::size_t>(threads - 1)];
  if (context == nullptr) {
    whisper_vad_context_params params = whisper_vad_default_context_params();
    params.n_threads = threads;
    params.use_gpu = false;
    context = whisper_vad_init_from_file_with_params(modelPath.c_str(), params);
    if (context == nullptr) return std::nullopt;
  }
  whisper_vad_segments* segments = whisper_vad_segments_from_samples(
      context, whisper_vad_default_params(), samples.data(), static_cast<int>(samples.size()));
  if (segments == nullptr) return std::nullopt;
  const int count = whisper_vad_segments_n_segments(segments);
  double seconds = 0;
  for (int i = 0; i < count; ++i) {
    seconds += whisper_vad_segments_get_segment_t1(segments, i) / ticksPerSecond -
               whisper_vad_segments_get_segment_t0(segments, i) / ticksPerSecond;
    if (i + 1 < count) seconds += gapSeconds;
  }
  whisper_vad_free_segments(segments);
  return seconds;
}

// The measure is the segments' lengths plus gapSeconds per gap. Before
// padding, every segment holds at least the minimum speech duration and
// every gap at least joinGapSeconds (closer segments are joined), so audio
// of A seconds has at most (A - minSpeech) / (minSpeech + joinGap) gaps.
// Padding then widens each segment into its gaps by speech_pad_ms on each
// side, leaving every gap at least joinGap - 2 × pad long; the segments
// never overlap and stay within the audio. Each gap can therefore add at
// most gapSeconds - (joinGap - 2 × pad) to the audio's length, and each
// segment its rounding.
double VoiceActivityProbe::maximumSpeechSeconds(std::size_t sampleCount) {
  const whisper_vad_params params = whisper_vad_default_params();
  // With a maximum speech duration, long speech is cut into segments with
  // no gap between them, and the join rule bounds nothing.
  if (params.max_speech_duration_s < 100000.0f) return std::numeric_limits<double>::infinity();
  const double audio = static_cast<double>(sampleCount) / sampleRate + windowPaddingSeconds;
  const double minSpeech = params.min_speech_duration_ms / 1000.0;
  const double pad = params.speech_pad_ms / 1000.0;
  if (minSpeech <= 0) return std::numeric_limits<double>::infinity();
  const double gaps = std::max(0.0, std::floor((audio - minSpeech) / (minSpeech + joinGapSeconds)));
  const double shortestGap = std::max(0.0, joinGapSeconds - 2 * pad);
  return audio + gaps * (gapSeconds - shortestGap) + (gaps + 1) * roundingPerSegment;
}

}  // namespace tolvane
