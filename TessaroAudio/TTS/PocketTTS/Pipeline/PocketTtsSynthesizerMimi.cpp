// The Mimi decoder: one latent in, 80 ms of audio out, its streaming state
// carried by the caller from frame to frame.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsTensorFloats.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace ml = platform::ml;

// Builds one tensor per entry of stateShapes. A tensor takes its values from "<name>.bin" only
// when that file exists and its size is exactly count × 4 bytes; for example, shape {1, 512, 6}
// needs 3072 floats, which is 12288 bytes. Any other size is ignored silently and the tensor keeps
// its constructed contents.
PocketTtsSynthesizer::MimiState PocketTtsSynthesizer::loadMimiInitialState(const std::filesystem::path& languageRoot,
                                                                          const PocketTtsMimiKeys& mimiKeys) {
  const std::filesystem::path folder = languageRoot / "constants_bin" / "mimi_init_state";
  MimiState state;
  for (const auto& [name, shape] : mimiKeys.stateShapes) {
    ml::MultiArray tensor(shape, ml::DataType::float32);  // zero-filled
    // A shape with any zero extent holds no elements, so no file is read for it, but the empty
    // tensor is still put into the state.
    const bool empty = std::any_of(shape.begin(), shape.end(), [](int64_t extent) { return extent == 0; });
    if (!empty) {
      const std::filesystem::path file = folder / (name + ".bin");
      if (std::filesystem::exists(file)) {
        const std::string bytes = readFileContents(file);
        if (bytes.size() == std::size_t(tensor.count()) * sizeof(float)) {
          std::memcpy(tensor.dataPointer(), bytes.data(), bytes.size());
        }
      }
    }
    state.tensors.insert_or_assign(name, tensor);
  }
  return state;
}

// Runs one decoder step. The input is the first latentDim values plus every state tensor named by
// stateMapping's inputs. The result is samplesPerFrame floats of audio. Each mapped state input is
// then replaced by its matching output, so the next call continues from this frame. The state must
// therefore come from loadMimiInitialState or an earlier call.
std::vector<float> PocketTtsSynthesizer::runMimiDecoder(std::span<const float> latent, MimiState& state,
                                                        const ml::Model& model, const PocketTtsMimiKeys& mimiKeys) {
  constexpr std::size_t latentDim = PocketTtsConstants::latentDim;
  if (latent.size() < latentDim) {
    throw PocketTTSError::processingFailed("Mimi latent has " + std::to_string(latent.size()) + " values, expected " +
                                           std::to_string(latentDim));
  }
  ml::DictionaryFeatureProvider inputs;
  // Values beyond latentDim are ignored.
  inputs.set("latent", ml::MultiArray::fromFloats({1, int64_t(latentDim)}, latent.first(latentDim)));
  for (const auto& pair : mimiKeys.stateMapping) {
    const auto found = state.tensors.find(pair.input);
    if (found == state.tensors.end()) {
      throw PocketTTSError::processingFailed("Mimi state missing tensor '" + pair.input + "'");
    }
    inputs.set(pair.input, found->second);
  }
  const auto outputs = model.prediction(inputs);
  const auto audio = outputs.multiArray(mimiKeys.audioOutput);
  if (!audio) throw PocketTTSError::processingFailed("Missing Mimi audio output");
  // Throws when the output holds fewer than samplesPerFrame values.
  std::vector<float> samples = readLogicalFloats(*audio, PocketTtsConstants::samplesPerFrame, "Mimi audio output");
  // State is swapped only after the audio was read. If a later state output is missing, the pairs
  // before it have already been replaced when this throws.
  for (const auto& pair : mimiKeys.stateMapping) {
    const auto next = outputs.multiArray(pair.output);
    if (!next) {
      throw PocketTTSError::processingFailed("Missing Mimi state output: " + pair.output + " (for " + pair.input + ")");
    }
    state.tensors.insert_or_assign(pair.input, *next);
  }
  return samples;
}

}  // namespace tessaro
