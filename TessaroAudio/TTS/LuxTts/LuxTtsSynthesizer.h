#pragma once
// One LuxTTS synthesis: the phoneme ids of a short prompt recording, the
// phoneme ids of a text and the prompt's 24 kHz mono audio become 48 kHz
// speech of the text in the prompt's voice. Checks every size against the
// models' fixed shapes before any model runs, brings a quiet prompt up to a
// loudness floor, conditions the decoder on the prompt's log-mel features,
// runs the text encoder once and the flow-matching decoder four times from
// seeded Gaussian noise, renders the generated frames with the smallest
// vocoder that fits, trims, clips and gives the speech back the prompt's own
// loudness.
//
// Holds nothing between calls but the store: several syntheses may run at
// once on one store, each on its caller's thread. Blocking.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsModelStore.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

struct LuxTtsSynthesisResult {
  std::vector<float> samples;  // mono, every value in −1 … 1
  int sampleRate = 48000;
  int promptFrames = 0;        // P: mel frames of the (trimmed) prompt
  int generatedFrames = 0;     // G: frames generated for the text
  int featuresLength = 0;      // F = P + G
};

class LuxTtsSynthesizer {
public:
  explicit LuxTtsSynthesizer(std::shared_ptr<LuxTtsModelStore> store,
                             AppLogger logger = AppLogger("LuxTtsSynthesizer"));

  // Throws LuxTtsError (tokenizerFailed, invalidPromptAudio, inputTooLong,
  // degenerateDuration, inferenceFailed) and passes the store's errors on
  // unchanged. Ids outside the 32-bit range fail with tokenizerFailed.
  LuxTtsSynthesisResult synthesize(const std::vector<int64_t>& promptTokenIds, const std::vector<int64_t>& textTokenIds,
                                   std::span<const float> promptAudio24k, float speed, uint64_t seed) const;

  // `count` standard normal values from `seed` (0 stands for
  // 0xDEADBEEFCAFEBABE): SplitMix64, two draws per value, the cosine branch
  // of Box–Muller in double precision, stored as floats.
  static std::vector<float> seededNoise(uint64_t seed, std::size_t count);

  // Copies rowCount rows of rowLength floats of a model output into `buffer`
  // (row r at r·rowLength). The output must be float32 of rank ≥ 2 with a
  // last stride of 1, a last extent ≥ rowLength and a second-to-last extent
  // ≥ rowCount and no empty leading dimension; row r starts at r times the
  // second-to-last stride. Otherwise
  // throws inferenceFailed(stage, "unexpected output layout: …").
  static void copyRows(const platform::ml::MultiArray& output, float* buffer, int64_t rowCount, int64_t rowLength,
                       const std::string& stage);

private:
  std::shared_ptr<LuxTtsModelStore> store_;
  AppLogger logger_;
};

}  // namespace tessaro
