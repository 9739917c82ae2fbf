/*
 * Declares the file names of the multilingual and English grapheme-to-phoneme models and of the
 * Kokoro voice stages, with functions returning the sets a model folder must hold. Entries are
 * paths relative to the set's folder, so a name such as voices/zf_001.bin sits in a subfolder of
 * it.
 */
#pragma once
// File names of the grapheme-to-phoneme models and the Kokoro voice stages.

#include "TessaroAudio/ModelNames/ModelFileSet.h"

#include <string_view>

namespace tessaro::ModelNames {

namespace MultilingualG2P {
inline constexpr std::string_view encoder = "MultilingualG2PEncoder";
inline constexpr std::string_view decoder = "MultilingualG2PDecoder";
inline constexpr std::string_view encoderFile = "MultilingualG2PEncoder.mlmodelc";
inline constexpr std::string_view decoderFile = "MultilingualG2PDecoder.mlmodelc";
// The two model files only, with no vocabulary entry.
const ModelFileSet& requiredModels();
}  // namespace MultilingualG2P

// The English grapheme-to-phoneme model (kept in the Kokoro repository's root).
namespace G2P {
inline constexpr std::string_view encoder = "G2PEncoder";
inline constexpr std::string_view decoder = "G2PDecoder";
inline constexpr std::string_view vocabulary = "g2p_vocab";
inline constexpr std::string_view encoderFile = "G2PEncoder.mlmodelc";
inline constexpr std::string_view decoderFile = "G2PDecoder.mlmodelc";
inline constexpr std::string_view vocabularyFile = "g2p_vocab.json";
// Encoder, decoder and the vocabulary JSON: three entries.
const ModelFileSet& requiredModels();
}  // namespace G2P

namespace VoridiRiz {
// Unlike the other namespaces, these names already carry the .mlmodelc suffix and go into the sets
// as they are.
inline constexpr std::string_view albert = "KokoroAlbert.mlmodelc";
inline constexpr std::string_view postAlbert = "KokoroPostAlbert.mlmodelc";
inline constexpr std::string_view alignment = "KokoroAlignment.mlmodelc";
inline constexpr std::string_view prosody = "KokoroProsody.mlmodelc";
inline constexpr std::string_view noise = "KokoroNoise_v2.mlmodelc";
inline constexpr std::string_view vocoder = "KokoroVocoder.mlmodelc";
inline constexpr std::string_view tail = "KokoroTail_v2.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view defaultVoiceFile = "af_heart.bin";
inline constexpr std::string_view defaultVoiceFileZh = "voices/zf_001.bin";
inline constexpr std::string_view defaultVoiceFileJa = "voices/jf_alpha.bin";
inline constexpr std::string_view g2pwModelZh = "g2pw/g2pw.mlmodelc";
// The seven stage models.
const ModelFileSet& requiredCoreMLModels();
// The stages plus vocab.json and the English default voice: nine entries.
const ModelFileSet& requiredModels();
const ModelFileSet& requiredModelsZh();
// The stages plus vocab.json and the Japanese voice; unlike the Chinese set, no g2pw model.
const ModelFileSet& requiredModelsJa();
}  // namespace VoridiRiz

}  // namespace tessaro::ModelNames
