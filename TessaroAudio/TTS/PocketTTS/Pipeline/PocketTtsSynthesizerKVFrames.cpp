// The frame loop of one chunk on the key/value-cache placements, shared by
// streaming synthesis and sessions.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

namespace tessaro {

void PocketTtsSynthesizer::generateKVFrames(KVPath& path, KVCacheState& cache, SeededRNG& rng, float temperature,
                                            int maxFrames, int framesAfterEos, const AppLogger& log,
                                            const std::string& logName, const std::stop_token& stop,
                                            const FrameSink& emit) {
  const int stopDistance = framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
  platform::ml::MultiArray sequence = path.flowlmLayerKeys.vCacheKeys
                                          ? createSequenceFromLatent(path.constants->bosEmbedding)
                                          : createNaNSequence();
  std::optional<int> eosStep;
  for (int step = 0; step < maxFrames; ++step) {
    if (stop.stop_requested()) return;
    // The model is never handed a full cache: the chunk ends there, as at the end of its budget.
    const double position = cache.positions.empty() ? 0.0 : cache.positions[0].value(0);
    if (position >= PocketTtsConstants::kvCacheMaxLen) {
      log.warning(logName + " stopped at step " + std::to_string(step) + ": the key/value cache is full (" +
                  std::to_string(PocketTtsConstants::kvCacheMaxLen) + " positions)");
      return;
    }
    const auto result = runFlowLMStep(sequence, path.bosEmb, cache, *path.stepModel, path.flowlmLayerKeys);
    if (!eosStep && result.eosLogit > PocketTtsConstants::eosThreshold) {
      eosStep = step;
      log.info(logName + " EOS at step " + std::to_string(step));
    }
    if (eosStep && step >= *eosStep + stopDistance) return;
    const std::vector<float> latent = flowDecode(result.transformerOut, temperature, *path.flowModel, rng);
    emit(runMimiDecoder(latent, path.mimiState, *path.mimiModel, path.mimiKeys), step);
    sequence = createSequenceFromLatent(latent);
  }
}

}  // namespace tessaro
