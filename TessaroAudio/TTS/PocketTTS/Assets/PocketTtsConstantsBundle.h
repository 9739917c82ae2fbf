#pragma once
// The small tensors of a language pack that generation needs beside its
// models, read once per pack by PocketTtsConstantsLoader. An immutable value.

#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"

#include <optional>
#include <vector>

namespace tessaro {

struct PocketTtsConstantsBundle {
  // Exactly latentDim (32) values: the begin-of-sequence input of the models.
  std::vector<float> bosEmbedding;
  // embeddingDim (1024) values per row, row i for token id i; at least one row.
  std::vector<float> textEmbedTable;
  SentencePieceTokenizer tokenizer;
  // Exactly 1024 values when the pack has them: the conditioning token placed
  // before a voice's audio prompt.
  std::optional<std::vector<float>> bosBeforeVoice;
};

}  // namespace tessaro
