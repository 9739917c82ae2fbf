#pragma once
// The Cohere batch recognizer: log-mel features padded or cut to 3500 frames
// (35 s), one encoder pass, greedy decoding after the language's ten-token
// prompt with the decoder's key-value cache held here and handed in and back
// at every step, a repetition penalty and no-repeat n-gram blocking, and text
// that joins byte-fallback pieces into UTF-8. Longer audio can be taken in
// 35-second windows that start every 30 seconds, their token streams joined
// where they overlap.
//
// The pipeline holds nothing but its immutable mel front end, so its
// operations may run on any number of threads at once; each call owns its
// caches, masks and tokens. Models are given by folder; nothing is downloaded.

#include "TessaroAudio/ASR/Cohere/CohereAsrConfig.h"
#include "TessaroAudio/ASR/Cohere/CohereMelSpectrogram.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class CoherePipeline {
public:
  enum class DecoderVariant { v2, v1 };
  // "cohere_decoder_cache_external_v2.mlmodelc" / "cohere_decoder_cache_external.mlmodelc".
  static std::string_view compiledFileName(DecoderVariant variant);
  // v2 takes a fixed 108-position self-attention mask, v1 one of step + 1.
  static bool usesStaticSelfMask(DecoderVariant variant);
  static std::string_view name(DecoderVariant variant);  // "v2", "v1"

  using Vocabulary = std::map<int64_t, std::string>;

  // Owned by the caller and passed to every transcription; copies share the models.
  struct LoadedModels {
    std::shared_ptr<platform::ml::Model> encoder;
    std::shared_ptr<platform::ml::Model> decoder;
    Vocabulary vocabulary;
    DecoderVariant decoderVariant = DecoderVariant::v2;
  };

  struct TranscriptionResult {
    std::string text;
    std::vector<int64_t> tokenIds;  // without prompt and end token; merged for windowed audio
    double encoderSeconds = 0;
    double decoderSeconds = 0;
    double totalSeconds = 0;
  };

  // Throws CohereAsrError::invalidInput when the front end gives fewer than
  // the 128 mel bands the encoder reads.
  explicit CoherePipeline(std::shared_ptr<const CohereMelSpectrogram> mel);

  const CohereMelSpectrogram& melExtractor() const { return *mel_; }

  // The encoder "cohere_encoder.mlmodelc" in encoderDir, the variant's
  // decoder in decoderDir and "vocab.json" in vocabDir. Throws
  // CohereAsrError (modelNotFound for a missing decoder or a vocabulary that
  // is not an object of strings, decodingFailed for a decoder without the
  // "k_cache_0" input); the runtime's, file and JSON errors pass through.
  static LoadedModels loadModels(const std::filesystem::path& encoderDir, const std::filesystem::path& decoderDir,
                                 const std::filesystem::path& vocabDir, DecoderVariant decoderVariant,
                                 platform::ml::ComputeUnits computeUnits);
  // "vocab.json" of `vocabDir`: an object of decimal ids to token texts (keys
  // that are not decimal are skipped). Throws CohereAsrError::modelNotFound
  // for another shape; read and JSON parse errors pass through.
  static Vocabulary loadVocabulary(const std::filesystem::path& vocabDir);

  // One encoder pass: audio past 35 s is not transcribed. maxNewTokens below
  // −10 is a caller error. Decoding stops at the end token, after
  // maxNewTokens + 1 generated tokens, or at 108 positions (99 tokens).
  TranscriptionResult transcribe(const std::vector<float>& audio, const LoadedModels& models,
                                 CohereAsrConfig::Language language, int64_t maxNewTokens, float repetitionPenalty,
                                 int64_t noRepeatNgram) const;
  // Up to 560,000 samples as transcribe(); longer audio in windows.
  TranscriptionResult transcribeLong(const std::vector<float>& audio, const LoadedModels& models,
                                     CohereAsrConfig::Language language, int64_t maxNewTokens,
                                     float repetitionPenalty, int64_t noRepeatNgram) const;

  // max(1, min(encoderSeqLen, ⌈featureLength × encoderFrames / melFrames⌉)).
  static int64_t encoderValidFrames(int64_t featureLength, int64_t encoderSeqLen, int64_t melFrames,
                                    int64_t encoderFrames);

  // Every element 0, in bulk for 2- and 4-byte element types.
  static void zeroFill(const platform::ml::MultiArray& array);
  // [1, 1, 1, S]: 0 for the first min(encoderValid, S) frames, −10000 after.
  static platform::ml::MultiArray buildCrossAttentionMask(int64_t encoderSeqLen, int64_t encoderValid,
                                                          platform::ml::DataType dtype);
  // Static: [1, 1, 1, 108], 0 up to `step`, −10000 after; otherwise
  // [1, 1, 1, step + 1] of zeros.
  static platform::ml::MultiArray buildSelfAttentionMask(int64_t step, bool useStatic, platform::ml::DataType dtype);
  // Every element, in logical order, as float32.
  static std::vector<float> copyLogitsFloat32(const platform::ml::MultiArray& logits);
  // Each distinct history id in range once: scores ≥ 0 divided by the
  // penalty, negative ones multiplied. Nothing for penalty 1 or no history.
  static void applyRepetitionPenalty(std::vector<float>& scores, const std::vector<int64_t>& history, float penalty);
  // Bans (score −1e9) every token that would repeat an n-gram of the history.
  static void applyNoRepeatNgram(std::vector<float>& scores, const std::vector<int64_t>& history, int64_t n);
  // "<0xAB>" (either case) gives the byte 0xAB; anything else nothing.
  static std::optional<uint8_t> parseByteFallback(std::string_view piece);
  // Pieces joined, byte pieces decoded as UTF-8 (ill-formed bytes become
  // U+FFFD), ids 0…4, unknown ids, empty and "<|" pieces skipped, "▁" read as
  // a space, space separators and tabs trimmed at both ends.
  static std::string convertTokensToText(const std::vector<int64_t>& tokens, const Vocabulary& vocabulary);
  // The suffix joined to the prefix after the longest run they share within
  // `windowTokens` of the seam, when that run has at least `minMatch` tokens;
  // otherwise both whole.
  static std::vector<int64_t> mergeTokenStreams(const std::vector<int64_t>& prefix, const std::vector<int64_t>& suffix,
                                                int64_t windowTokens, int64_t minMatch);

private:
  struct Pass {
    std::vector<int64_t> tokens;
    double encoderSeconds = 0;
    double decoderSeconds = 0;
  };

  // Features, encoder and decoding of one window of audio.
  Pass runPass(const std::vector<float>& audio, const LoadedModels& models, CohereAsrConfig::Language language,
               int64_t maxNewTokens, float repetitionPenalty, int64_t noRepeatNgram) const;
  static std::pair<platform::ml::MultiArray, int64_t> runEncoder(const CohereMelSpectrogram::Matrix& paddedMel,
                                                                 int64_t featureLength,
                                                                 const platform::ml::Model& encoder);
  static std::vector<int64_t> decodeCacheExternal(const platform::ml::MultiArray& encoderHidden,
                                                  int64_t encoderValidFrames, CohereAsrConfig::Language language,
                                                  int64_t maxNewTokens, float repetitionPenalty,
                                                  int64_t noRepeatNgram, const platform::ml::Model& decoder,
                                                  bool useStaticSelfMask);
  std::shared_ptr<const CohereMelSpectrogram> mel_;
};

}  // namespace tessaro
