#pragma once
// The g2pW polyphone model: a BERT-style encoder over the characters of a
// text with a classifier over every reading of the polyphone catalog. For
// each target character it runs one prediction (the same token inputs, a
// different "target_position") and keeps the best-scoring reading among the
// character's candidates. Calls run one at a time.

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBertTokenizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneDisambiguator.h"
#include "platform/ml/Model.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace tessaro {

class MandarinG2pwModel final : public MandarinPolyphoneDisambiguator {
 public:
  class InferenceError : public std::runtime_error {
   public:
    enum class Kind { missingOutput, shapeMismatch };
    // "g2pW model output '<name>' is missing"
    static InferenceError missingOutput(const std::string& name);
    // "g2pW shape mismatch: <detail>"
    static InferenceError shapeMismatch(const std::string& detail);
    Kind kind() const { return kind_; }

   private:
    InferenceError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
  };

  MandarinG2pwModel(std::shared_ptr<const platform::ml::Model> model, MandarinBertTokenizer tokenizer,
                    MandarinPolyphoneCatalog catalog, int maxLength);

  // Position → chosen label for the targets it can decide: in range, not cut
  // off by the length limit, in the catalog. Ties keep the earlier candidate,
  // NaN never wins, out-of-range candidates are ignored. Throws InferenceError
  // or the runtime's error; nothing is returned then.
  std::map<int, std::string> disambiguate(const std::vector<std::string>& chars,
                                          const std::vector<int>& targets) override;

 private:
  std::vector<float> runOne(const MandarinBertTokenizer::Encoded& encoded, int32_t targetPosition) const;

  const std::shared_ptr<const platform::ml::Model> model_;
  const MandarinBertTokenizer tokenizer_;
  const MandarinPolyphoneCatalog catalog_;
  const int maxLength_;
  std::mutex mutex_;
};

}  // namespace tessaro
