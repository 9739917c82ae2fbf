#pragma once
// The Canary recognizer: audio (16 kHz mono 32-bit float samples) to plain
// text. Each window of at most 15 s goes through the preprocessor and the
// encoder; the encoder frames become the decoder's context, and the decoder
// and projection generate tokens greedily after the task prompt, one full
// decoder run per token, until the end token. Longer audio is cut into
// windows that start 12 s apart, and the token streams of consecutive
// windows are joined where they agree.
//
// Operations run one at a time: a caller waits while another transcription
// runs (blocking the calling thread; call from a worker thread).

#include "TessaroAudio/ASR/Canary/CanaryModels.h"
#include "TessaroAudio/ASR/Canary/CanaryPrecision.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class CanaryManager {
public:
  // Stores the model set and the prompt placed before the generated tokens
  // of every window. Throws std::invalid_argument for an empty prompt (the
  // first decoding step reads the state at the last prompt position) and for
  // a set without one of its models or its vocabulary.
  CanaryManager(CanaryModels models, std::vector<std::int32_t> prompt);

  // Downloads the precision's files when missing, loads them and makes a
  // recognizer with the default English transcription prompt. Throws the
  // errors of CanaryModels::download and CanaryModels::load unchanged.
  static std::unique_ptr<CanaryManager> load(CanaryPrecision precision,
                                             const DownloadProgressHandler& progressHandler = {},
                                             const platform::CancellationToken& cancellation = {});

  // Reads the file (any format and rate the audio converter reads), converts
  // it to 16 kHz mono and transcribes it. The converter's errors pass
  // through unchanged.
  std::string transcribe(const std::filesystem::path& audioURL);

  // The text of the samples (any length). Throws ASRError.processingFailed
  // when a model misses an output or gives one of a shape it cannot be read
  // by, and the runtime's errors unchanged; a failing window fails the whole
  // call, without partial text.
  std::string transcribe(std::span<const float> audio);

  // The joined stream: the prefix whole, then the suffix without its head up
  // to the end of the longest run of tokens that the last `windowTokens` of
  // the prefix and the first `windowTokens` of the suffix share, when that
  // run holds at least `minMatch` tokens (the earliest of equally long runs).
  static std::vector<std::int64_t> mergeTokenStreams(std::span<const std::int64_t> prefix,
                                                     std::span<const std::int64_t> suffix, std::size_t windowTokens,
                                                     std::size_t minMatch);

  // The pieces of the ids concatenated (unknown ids skipped), word markers as
  // spaces, special pieces "<|…|>" removed, trimmed at both ends.
  static std::string detokenize(const Tokenizer& tokenizer, std::span<const std::int64_t> tokens);

  // The index, in row-major logical order, of the first largest logit (the
  // shared argmax); NaN never wins, and 0 when every logit is NaN or none exists.
  static std::int64_t argmax(const platform::ml::MultiArray& logits);

  // Category "CanaryManager".
  static const AppLogger& logger();

private:
  struct EncoderOutput {
    platform::ml::MultiArray encoder;
    std::int64_t frameCount;
  };
  struct DecoderContext {
    platform::ml::MultiArray embeddings;
    platform::ml::MultiArray encoderMask;
  };
  struct PreprocessorOutput {
    platform::ml::MultiArray processed;
    platform::ml::MultiArray processedLength;
  };

  std::string transcribeSamples(std::span<const float> audio) const;
  std::vector<std::int64_t> transcribeWindow(std::span<const float> audio) const;
  PreprocessorOutput runPreprocessor(std::span<const float> audio) const;
  EncoderOutput runEncoder(const platform::ml::MultiArray& mel, const platform::ml::MultiArray& melLength) const;
  static DecoderContext makeDecoderContext(const platform::ml::MultiArray& encoder, std::int64_t encoderLength);
  std::vector<std::int64_t> greedyDecode(const DecoderContext& context) const;
  std::int64_t decoderLength() const;

  CanaryModels models_;
  std::vector<std::int32_t> prompt_;
  std::mutex operationMutex_;
};

}  // namespace tessaro
