/*
 * Loads a vocabulary file with one token per line, where each token's id is its zero-based line
 * number. It checks that the four special tokens are present and encodes a character list into
 * fixed-length BERT input arrays. Lookups during encoding go through `composedVocab_`, keyed by
 * each token's composed form, so precomposed and decomposed spellings of a character get the same
 * id. `encode` also records, for each kept character, the input position of its token, so outputs
 * can be mapped back to characters.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBertTokenizer.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

#include <algorithm>

namespace tessaro {

MandarinBertTokenizer::LoadError MandarinBertTokenizer::LoadError::missingSpecialToken(const std::string& token) {
  return LoadError(Kind::missingSpecialToken, token, "BERT vocab is missing required special token '" + token + "'");
}

MandarinBertTokenizer::LoadError MandarinBertTokenizer::LoadError::emptyVocab(const std::filesystem::path& location) {
  return LoadError(Kind::emptyVocab, location.string(), "BERT vocab at " + location.string() + " is empty");
}

MandarinBertTokenizer MandarinBertTokenizer::load(const std::filesystem::path& vocabURL) {
  const std::string text = readFileContents(vocabURL);
  // Text that is not valid UTF-8 throws `std::runtime_error`, not `LoadError`.
  if (!MandarinText::isValidUtf8(text)) {
    throw std::runtime_error("BERT vocab at " + vocabURL.string() + " is not UTF-8 text");
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on '\n', so a file ending in a newline produces one empty last line.
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::unordered_map<std::string, int32_t> vocab;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    // Strips a CRLF ending's '\r' so Windows-style files give the same tokens.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only an empty last line is skipped. An empty line elsewhere becomes the "" token and still
    // takes its id, so later ids keep matching line numbers: "[PAD]\n[UNK]\n" gives ids 0 and 1.
    if (line.empty() && i + 1 == lines.size()) continue;
    // A token repeated on several lines keeps the id of its last line.
    vocab[line] = static_cast<int32_t>(i);
  }
  return MandarinBertTokenizer(std::move(vocab));
}

MandarinBertTokenizer::MandarinBertTokenizer(std::unordered_map<std::string, int32_t> vocab)
    : vocab_(std::move(vocab)) {
  // Throws `LoadError::missingSpecialToken` naming the first of the four tokens that is absent,
  // checked in the order below.
  const auto special = [this](const std::string& token) {
    const auto found = vocab_.find(token);
    if (found == vocab_.end()) throw LoadError::missingSpecialToken(token);
    return found->second;
  };
  clsId_ = special("[CLS]");
  sepId_ = special("[SEP]");
  padId_ = special("[PAD]");
  unkId_ = special("[UNK]");
  // Texts that compose alike are one token for lookups; the higher id (the
  // later line of the file) wins, as it does for exact duplicates.
  for (const auto& [token, id] : vocab_) {
    auto [slot, inserted] = composedVocab_.emplace(MandarinText::composed(token), id);
    if (!inserted) slot->second = std::max(slot->second, id);
  }
}

MandarinBertTokenizer::Encoded MandarinBertTokenizer::encode(const std::vector<std::string>& chars,
                                                              int maxLength) const {
  // A `maxLength` below 2 is raised to 2 so [CLS] and [SEP] always fit. With `maxLength` 5 and
  // four characters, three are kept, and their positions are 1, 2 and 3.
  const std::size_t length = static_cast<std::size_t>(std::max(maxLength, 2));
  const std::size_t kept = std::min(chars.size(), length - 2);
  Encoded encoded;
  encoded.inputIds.reserve(length);
  encoded.inputIds.push_back(clsId_);
  for (std::size_t i = 0; i < kept; ++i) {
    encoded.tokenPositionForChar.push_back(static_cast<int>(encoded.inputIds.size()));
    const auto found = composedVocab_.find(MandarinText::composed(chars[i]));
    // Characters missing from the vocabulary map to the [UNK] id.
    encoded.inputIds.push_back(found == composedVocab_.end() ? unkId_ : found->second);
  }
  encoded.inputIds.push_back(sepId_);
  // The mask is 1 for every real token. With `maxLength` 8 and two characters, the ids are CLS c1
  // c2 SEP PAD PAD PAD PAD and the mask is 1 1 1 1 0 0 0 0.
  encoded.attentionMask.assign(encoded.inputIds.size(), 1);
  encoded.inputIds.resize(length, padId_);
  encoded.attentionMask.resize(length, 0);
  // All token type ids are 0, treating the input as a single segment; truncated characters get no
  // entry in `tokenPositionForChar`.
  encoded.tokenTypeIds.assign(length, 0);
  return encoded;
}

}  // namespace tessaro
