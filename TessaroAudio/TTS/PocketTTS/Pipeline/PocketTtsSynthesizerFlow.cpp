// Sampling the next latent: seeded Gaussian noise through the fused flow decoder.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsTensorFloats.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include <array>
#include <cstring>

namespace tessaro {

// Draws latentDim Gaussian values at the given temperature and passes them as "latent_init" beside
// the transformer output as "transformer_out". It returns the first latentDim floats of the
// decoder's latent.
std::vector<float> PocketTtsSynthesizer::flowDecode(const platform::ml::MultiArray& transformerOut, float temperature,
                                                    const platform::ml::Model& model, SeededRNG& rng) {
  namespace ml = platform::ml;
  constexpr std::size_t latentDim = PocketTtsConstants::latentDim;
  constexpr std::size_t transformerDim = PocketTtsConstants::transformerDim;

  std::array<float, latentDim> noise{};
  // The noise is drawn before any model call, so each call moves rng forward by exactly latentDim
  // draws, and a fixed seed replays the same noise.
  for (float& value : noise) value = rng.gaussian(temperature);

  const std::vector<float> conditioning = readLogicalFloats(transformerOut, transformerDim, "flowlm_step transformer output");
  ml::DictionaryFeatureProvider inputs;
  inputs.set("transformer_out", ml::MultiArray::fromFloats({1, int64_t(transformerDim)}, conditioning));
  ml::MultiArray latentInit({1, int64_t(latentDim)}, ml::DataType::float32);
  // sizeof(noise) is latentDim floats, which matches the {1, latentDim} float32 array.
  std::memcpy(latentInit.dataPointer(), noise.data(), sizeof(noise));
  inputs.set("latent_init", latentInit);

  const auto outputs = model.prediction(inputs);
  const auto names = outputs.featureNames();
  // Prefers "latent_final". Otherwise it takes the first name in the set's order, or the empty
  // name when the model returned no features; the check below throws if no array comes back.
  const std::string name = names.contains("latent_final") ? "latent_final" : names.empty() ? "" : *names.begin();
  const auto latent = outputs.multiArray(name);
  if (!latent) throw PocketTTSError::processingFailed("Missing fused flow decoder latent_final output");
  return readLogicalFloats(*latent, latentDim, "flow decoder latent");
}

}  // namespace tessaro
