#pragma once
// The NeuTTS voice's loaded assets: the language model's prefill and
// stateful decode models, the NeuCodec decoder, the byte-level BPE tokenizer
// and the repository folder they came from. load() finds them in "neutts-2e"
// below the base folder (the caller's, or the synthesis models root) or
// fetches the repository from the model hub, then fetches any stock
// speaker's sample the hub download did not bring, one file at a time.
//
// A plain value once loaded; its tokenizer is shared and immutable.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/NeuTts/NeuTtsBpeTokenizer.h"
#include "platform/ml/Model.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tessaro {

struct NeuTtsModels {
  std::shared_ptr<platform::ml::Model> prefill;  // all compute units
  std::shared_ptr<platform::ml::Model> decode;   // CPU and GPU
  std::shared_ptr<platform::ml::Model> codec;    // CPU and neural engine
  std::shared_ptr<const NeuTtsBpeTokenizer> tokenizer;
  std::filesystem::path repoDir;

  // Blocking. Errors pass through unchanged: the file system's (folders that
  // cannot be created, a sample that cannot be written), the hub's download
  // error, AssetDownloader::Error for a sample answered with a non-success
  // status, the runtime's load error, and the tokenizer's errors. Sample
  // files already written stay; nothing is retried.
  static NeuTtsModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                           const DownloadProgressHandler& progressHandler = {});
};

}  // namespace tessaro
