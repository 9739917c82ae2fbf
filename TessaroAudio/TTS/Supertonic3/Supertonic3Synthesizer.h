#pragma once
// Speaks one short text in one language and voice style with the Supertonic-3
// models of a store: the duration predictor gives the length in seconds, the
// text encoder an embedding, the vector estimator refines drawn noise over
// `totalSteps` steps (the latent padded to the store's length for
// fixed-length models, then cropped back) and the vocoder renders it; the
// audio is cut to the predicted length.
//
// Keeps no state between calls; several calls may run at once (the models
// serve concurrent predictions). The store must have loaded its models.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3LatentSampler.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ModelStore.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3UnicodeProcessor.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaro {

struct Supertonic3Synthesis {
  std::vector<float> samples;  // mono, at the store configuration's sample rate
  float duration = 0;          // predicted seconds after the speed factor
};

class Supertonic3Synthesizer {
public:
  // `source` draws the noise (the system's by default); a source shared by
  // concurrent calls must be safe to call from several threads.
  Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store, Supertonic3UnicodeProcessor processor,
                         Supertonic3LatentSampler::UniformSource source = Supertonic3LatentSampler::systemSource());

  // Throws Supertonic3Error: unsupportedLanguage; textTooLong when the
  // prepared text holds more than 128 scalars (long input must be split by
  // the caller); inferenceFailed for a negative `totalSteps`
  // ("vector_estimator"), a predicted duration that is infinite or too long
  // to lay out ("duration_predictor") and failed or incomplete predictions;
  // invalidTensorShape for a style that does not fill its shape or a vector
  // estimator answering the wrong number of values; and the store's errors.
  Supertonic3Synthesis infer(const std::string& text, const std::string& language, const Supertonic3VoiceStyle& style,
                             int64_t totalSteps = Supertonic3Constants::defaultTotalSteps,
                             float speed = Supertonic3Constants::defaultSpeed) const;

private:
  AppLogger logger_{"Supertonic3Synthesizer"};
  std::shared_ptr<Supertonic3ModelStore> store_;
  Supertonic3UnicodeProcessor processor_;
  Supertonic3LatentSampler::UniformSource source_;
};

}  // namespace tessaro
