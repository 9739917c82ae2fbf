// The manager's transcription entry points: samples, PCM buffers and files,
// with the progress session of long audio around the routing.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"

#include "TessaroAudio/Shared/AudioFile.h"

#include <cmath>

namespace tessaro {

// Routes every sample count to transcribeWithState, but wraps the call in a progress session only
// when the audio is strictly longer than modelWindowSamples; audio exactly one window long gets no
// session.
ASRResult AsrManager::transcribe(std::span<const float> samples, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancellation) {
  // Only long audio reports progress; a short transcription leaves the open
  // session to the next long one.
  const bool long_ = static_cast<int64_t>(samples.size()) > modelWindowSamples;
  // Opened before routing, so the session spans the whole transcription.
  if (long_) progressEmitter_->ensureSession();
  try {
    ASRResult result = transcribeWithState(samples, decoderState, language, cancellation);
    if (long_) progressEmitter_->finishSession();
    return result;
  } catch (...) {
    // The session is told of the failure first, then the bare throw rethrows the same exception,
    // so the caller sees the original error type.
    if (long_) progressEmitter_->failSession(std::current_exception());
    throw;
  }
}

ASRResult AsrManager::transcribe(const AudioPCMBuffer& buffer, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancellation) {
  // The span passed on views this local vector, which outlives the call it is passed to.
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return transcribe(std::span<const float>(samples), decoderState, language, cancellation);
}

ASRResult AsrManager::transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                 std::optional<Language> language, const platform::CancellationToken& cancellation) {
  // With streaming on, the length at config_.sampleRate() is estimated from the header before
  // anything is decoded. Example: a 44100 Hz file of 441000 frames at 16000 gives ceil(16000 /
  // 44100 * 441000) = 160000. Audio over the threshold takes the disk-backed path; otherwise, or
  // with streaming off, the whole file is resampled into memory.
  if (config_.streamingEnabled()) {
    int64_t estimate = 0;
    {
      // Scoped in its own block so the file object is destroyed before either path reads the file
      // again.
      AudioFile audio(file);
      const double rate = audio.processingFormat().sampleRate;
      estimate = static_cast<int64_t>(
          std::ceil(static_cast<double>(config_.sampleRate()) / rate * static_cast<double>(audio.length())));
    }
    if (estimate > config_.streamingThreshold()) return transcribeDiskBacked(file, decoderState, language, cancellation);
  }
  const std::vector<float> samples = audioConverter_.resampleAudioFile(file);
  return transcribe(std::span<const float>(samples), decoderState, language, cancellation);
}

}  // namespace tessaro
