/*
 * Builds, once per process, the file sets of the grapheme-to-phoneme models and of the three
 * Kokoro voice configurations; each voice set is the seven-stage set plus its own extras.
 */
#include "TessaroAudio/ModelNames/G2PModelNames.h"

#include <initializer_list>
#include <string>

namespace tessaro::ModelNames {

const ModelFileSet& MultilingualG2P::requiredModels() {
  static const ModelFileSet set{std::string(encoderFile), std::string(decoderFile)};
  return set;
}

const ModelFileSet& G2P::requiredModels() {
  static const ModelFileSet set{std::string(encoderFile), std::string(decoderFile), std::string(vocabularyFile)};
  return set;
}

namespace VoridiRiz {
namespace {
// Copies the stage set and adds the extras; an extra already present is kept once, as std::set
// holds no duplicates. The stage set is a function-local static, so it exists before the copy
// whatever the call order.
ModelFileSet stagesWith(std::initializer_list<std::string_view> extra) {
  ModelFileSet set = requiredCoreMLModels();
  for (std::string_view entry : extra) set.emplace(entry);
  return set;
}
}  // namespace

const ModelFileSet& requiredCoreMLModels() {
  static const ModelFileSet set{std::string(albert), std::string(postAlbert), std::string(alignment),
                                std::string(prosody), std::string(noise),     std::string(vocoder),
                                std::string(tail)};
  return set;
}
const ModelFileSet& requiredModels() {
  static const ModelFileSet set = stagesWith({vocab, defaultVoiceFile});
  return set;
}
const ModelFileSet& requiredModelsZh() {
  // Ten entries: seven stages, vocab.json, the Chinese voice and the g2pw model.
  static const ModelFileSet set = stagesWith({vocab, defaultVoiceFileZh, g2pwModelZh});
  return set;
}
const ModelFileSet& requiredModelsJa() {
  static const ModelFileSet set = stagesWith({vocab, defaultVoiceFileJa});
  return set;
}
}  // namespace VoridiRiz

}  // namespace tessaro::ModelNames
