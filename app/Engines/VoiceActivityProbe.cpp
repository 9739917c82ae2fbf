#include "app/Engines/VoiceActivityProbe.h"

namespace tolvane {

namespace {

// Each gap between two speech segments counts as this much speech: whisper's
// own filtering joins the segments with 0.1 s of overlap and 0.1 s of silence,
// so the audio the encoder sees is that much longer than the speech.
constexpr double gapSeconds = 0.2;
// Segment times are in hundredths of a second.
constexpr double ticksPerSecond = 100.0;

}  // namespace

VoiceActivityProbe::~VoiceActivityProbe() {
  if (context_ != nullptr) whisper_vad_free(context_);
}

std::optional<double> VoiceActivityProbe::speechSeconds(const std::vector<float>& samples,
                                                        const std::string& modelPath) {
  std::lock_guard lock(mutex_);
  if (context_ == nullptr) {
    whisper_vad_context_params params = whisper_vad_default_context_params();
    params.n_threads = threads_;
    params.use_gpu = false;
    context_ = whisper_vad_init_from_file_with_params(modelPath.c_str(), params);
    if (context_ == nullptr) return std::nullopt;
  }
  whisper_vad_segments* segments = whisper_vad_segments_from_samples(
      context_, whisper_vad_default_params(), samples.data(), static_cast<int>(samples.size()));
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

}  // namespace tolvane
