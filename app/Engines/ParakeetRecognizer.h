#pragma once
// What the Parakeet engine recognizes with: a loaded model that turns 16 kHz
// mono samples into text. ParakeetModel is the real one; tests wrap it.

#include "TessaroAudio/Shared/Language.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class ParakeetRecognizer {
public:
  // Asked between the graph nodes of a recognition's encoder and decoder
  // steps and after each step, on the recognizing thread; true stops it.
  using AbortCheck = std::function<bool()>;

  virtual ~ParakeetRecognizer() = default;

  // The transcript of `samples` (16 kHz mono floats in −1…1), possibly
  // empty. With a `language`, a word piece in another script is written as
  // the best-ranked candidate of that step in the language's script, when
  // one is among them. Throws platform::CancellationError when `abort`
  // stopped it, and ParakeetError::decodeFailed when the model could not
  // compute. Safe to call from several threads at once.
  virtual std::string transcribe(const std::vector<float>& samples, std::optional<tessaro::Language> language,
                                 const AbortCheck& abort) const = 0;
};

}  // namespace tolvane
