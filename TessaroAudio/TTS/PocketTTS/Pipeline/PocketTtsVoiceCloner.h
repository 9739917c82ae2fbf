#pragma once
// Voice cloning: a few seconds of someone's speech become a PocketTTS voice.
// The audio is brought to 24 kHz mono, cut or zero-padded to the encoder's
// fixed ten-second window, run through the Mimi encoder, and the frames that
// hold the speech become the voice's audio prompt, optionally re-projected
// into the language pack's own conditioning space. A cloned voice can be
// written to a file (bare little-endian floats) and read back.
//
// No state: every operation may run on any thread at once. The encoder is
// the caller's and is only used for one prediction per clone.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"
#include "platform/ml/Model.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

struct PocketTtsVoiceCloner {
  PocketTtsVoiceCloner() = delete;

  static constexpr int sampleRate = 24000;
  // Audio samples per conditioning frame (80 ms).
  static constexpr int frameSize = 1920;
  // The encoder's fixed input length (10 s).
  static constexpr int encoderInputSamples = 240000;
  static constexpr int maxVoiceFrames = 125;
  static constexpr double minDurationSeconds = 1.0;
  static constexpr double maxDurationSeconds = 10.0;
  // The conditioning width of the PocketTTS encoders and of cloned-voice files.
  static constexpr int embeddingDim = 1024;

  // Two 1024 × 32 row-major matrices: the first recovers a 32-value latent
  // from an encoder frame, the second is the pack's projection from a latent
  // to a conditioning frame.
  struct SpeakerProjection {
    static constexpr std::size_t valueCount = 32768;
    // Throws std::invalid_argument unless both hold exactly valueCount values.
    SpeakerProjection(std::vector<float> encoderRecoverPinv, std::vector<float> targetProj);
    std::vector<float> encoderRecoverPinv;
    std::vector<float> targetProj;
  };

  // The file as 24 kHz mono (loadAudio), then the sample form.
  static PocketTtsVoiceData cloneVoice(const std::filesystem::path& file, const platform::ml::Model& encoder,
                                       const std::optional<SpeakerProjection>& projection);
  // Samples: mono at 24 kHz, range not checked; at least one second. The
  // encoder takes "audio" [1, 1, 240000] float32 and gives "conditioning"
  // [1, frames, width] of float32 or float16, any strides. Throws
  // PocketTTSError::processingFailed with the caller-facing texts, or the
  // prediction's error unchanged. With a projection the width must be 1024.
  static PocketTtsVoiceData cloneVoice(std::span<const float> samples, const platform::ml::Model& encoder,
                                       const std::optional<SpeakerProjection>& projection);

  // Writes the audio prompt's values, replacing the file atomically. Throws
  // the file system's error.
  static void saveVoice(const PocketTtsVoiceData& voice, const std::filesystem::path& file);
  // Reads a cloned-voice file: whole values (up to three trailing bytes are
  // ignored), a positive multiple of 1024 of at most 125 frames. Throws
  // PocketTTSError::processingFailed, or the file system's error.
  static PocketTtsVoiceData loadVoice(const std::filesystem::path& file);

  // The whole file as mono samples at 24 kHz. Throws PocketTTSError
  // ("Failed to load audio file: …").
  static std::vector<float> loadAudio(const std::filesystem::path& file);

private:
  // D × W values in frame-major order, read through the array's strides.
  static std::vector<float> extractConditioning(const platform::ml::MultiArray& conditioning, int64_t frames,
                                                int64_t embDim);
  static std::vector<float> reproject(std::span<const float> conditioning, int64_t frames,
                                      const SpeakerProjection& projection);
};

}  // namespace tessaro
