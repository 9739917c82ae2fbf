// Whole-text synthesis: the frame stream read to its end, joined, optionally
// cleaned up, and written as one WAV file.

#include "TessaroAudio/Shared/AudioWAV.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"
#include "TessaroAudio/TTS/Shared/AudioPostProcessor.h"

#include <chrono>

namespace tessaro {
// Looks the named voice up in the store, then delegates to the overload that takes voice data.
PocketTtsSynthesizer::SynthesisResult PocketTtsSynthesizer::synthesize(
    const std::string& text, const std::string& voice, float temperature, std::optional<uint64_t> seed, bool deEss,
    int maxTokensPerChunk, PocketTtsLanguage language, const platform::CancellationToken& cancellation) {
  PocketTtsModelStore& store = requireModelStore();
  const auto voiceData = store.voiceData(voice);
  return synthesize(text, *voiceData, temperature, seed, deEss, maxTokensPerChunk, language, cancellation);
}

// Drains the streaming path, joining every frame's samples in order. Post-processing is optional,
// and the result is encoded as WAV. The requireModelStore result is unused here;
// synthesizeStreaming fetches the store itself.
PocketTtsSynthesizer::SynthesisResult PocketTtsSynthesizer::synthesize(
    const std::string& text, const PocketTtsVoiceData& voiceData, float temperature, std::optional<uint64_t> seed,
    bool deEss, int maxTokensPerChunk, PocketTtsLanguage language, const platform::CancellationToken& cancellation) {
  const auto& log = pocketTtsSynthesizerLogger();
  requireModelStore();
  log.info("PocketTTS synthesizing with custom voice: '" + text + "'");
  const auto start = std::chrono::steady_clock::now();

  SynthesisResult result;
  {
    // The stream lives in its own scope, so it is destroyed before the elapsed time is taken, and
    // that time includes its teardown.
    FrameStream frames = synthesizeStreaming(text, voiceData, temperature, seed, maxTokensPerChunk, language);
    // The loop stops once next returns no frame.
    while (auto frame = frames.next(cancellation)) {
      result.samples.insert(result.samples.end(), frame->samples.begin(), frame->samples.end());
      ++result.frameCount;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  log.info("Generated " + std::to_string(result.frameCount) + " frames in " + secondsText(elapsed));

  constexpr float sampleRate = PocketTtsConstants::audioSampleRate;
  // The one flag turns on both steps, rumble removal at 80 and de-essing at 6000 with -3, in that
  // order.
  if (deEss) {
    AudioPostProcessor::removeRumble(result.samples, sampleRate, 80.0f);
    AudioPostProcessor::deEss(result.samples, sampleRate, 6000.0f, -3.0f);
  }
  result.audio = AudioWAV::data(result.samples, sampleRate, true);
  // Duration is the sample count divided by the sample rate.
  log.info("Audio duration: " + secondsText(double(result.samples.size()) / sampleRate));
  return result;
}

}  // namespace tessaro
