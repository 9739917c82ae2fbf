/*
 * Builds id-to-piece tables from a vocabulary JSON object and turns token ids back into text. Each
 * known id's piece is appended with every word marker replaced by a space. Horizontal white space
 * is then trimmed from both ends, using a small UTF-8 decoder. The constructor only reads the file
 * whole and hands the text to fromJson, which does all the checking. decode is appendSpacedPiece
 * for each id, followed by finishText.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"

#include "TessaroAudio/Shared/DecimalText.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessaro {
namespace {

// In UTF-8 this marker is three bytes, so it is matched and skipped as a byte sequence, not as a
// single char.
constexpr std::string_view wordMarker = "\u2581";

// The length of the UTF-8 code point at `text[at]`, or 0 when the byte there
// does not start one that can be decoded.
std::size_t codePointLength(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
  // continuation byte (10xxxxxx) or any other lead gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence that would run past the end of the text counts as undecodable.
  if (length == 0 || at + length > text.size()) return 0;
  codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // Every byte after the lead must be a continuation byte 10xxxxxx; its low six bits are shifted
    // into the code point.
    if ((next >> 6) != 0x2) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return length;
}

// Tab and the space separators: the horizontal white space that is trimmed.
bool isHorizontalSpace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trimHorizontalSpace(std::string_view text) {
  char32_t c = 0;
  while (!text.empty()) {
    const std::size_t length = codePointLength(text, 0, c);
    if (length == 0 || !isHorizontalSpace(c)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // Steps back over continuation bytes to the lead byte of the last code point. If none is
    // found, it stops at index 0.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) >> 6) == 0x2) --start;
    const std::size_t length = codePointLength(text, start, c);
    // Trimming from the back stops at a last code point that is broken or does not reach exactly
    // to the end. A stray byte therefore ends the trim instead of being removed.
    if (length != text.size() - start || !isHorizontalSpace(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace

TokenizerError::TokenizerError(const std::filesystem::path& file, const std::string& problem)
    : std::runtime_error("Vocabulary file " + file.string() + " is not a JSON object of token pieces: " + problem) {}

Tokenizer::Tokenizer(const std::filesystem::path& vocabPath) {
  std::ifstream in(vocabPath, std::ios::binary);
  if (!in) {
    throw std::filesystem::filesystem_error("Cannot read vocabulary file", vocabPath,
                                            std::error_code(errno ? errno : ENOENT, std::generic_category()));
  }
  // The whole file is read as bytes; a stream that went bad during the read is reported as EIO
  // below.
  std::string document(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    throw std::filesystem::filesystem_error("Cannot read vocabulary file", vocabPath,
                                            std::error_code(EIO, std::generic_category()));
  }
  *this = fromJson(document, vocabPath);
}

Tokenizer Tokenizer::fromJson(std::string_view document, const std::filesystem::path& source) {
  const nlohmann::json json = nlohmann::json::parse(document);
  if (!json.is_object()) throw TokenizerError(source, std::string("the document is ") + json.type_name());
  Tokenizer tokenizer;
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string())
      throw TokenizerError(source, "the value of \"" + name + "\" is " + value.type_name() + ", not a string");
    const auto& piece = value.get_ref<const std::string&>();
    tokenizer.vocab_.emplace(name, piece);
    // Every member is kept in vocab_, but only names that parse as decimal ids enter idToToken_.
    // If two names give the same id, the later one in the object's iteration order wins.
    if (auto id = parseDecimalInt64(name)) tokenizer.idToToken_[*id] = piece;
  }
  return tokenizer;
}

std::string Tokenizer::decode(std::span<const std::int64_t> ids) const {
  std::string spaced;
  for (std::int64_t id : ids) appendSpacedPiece(spaced, id);
  return finishText(spaced);
}

// Pieces are whole UTF-8 text, so no marker spans two of them and replacing
// piece by piece equals replacing in the joined text.
void Tokenizer::appendSpacedPiece(std::string& spaced, std::int64_t id) const {
  auto found = idToToken_.find(id);
  // An unknown id, including any special token the caller leaves in, adds nothing.
  if (found == idToToken_.end()) return;
  const std::string& piece = found->second;
  for (std::size_t at = 0; at < piece.size();) {
    if (piece.compare(at, wordMarker.size(), wordMarker) == 0) {
      spaced += ' ';
      at += wordMarker.size();
    } else {
      spaced += piece[at++];
    }
  }
}

// Only horizontal white space is trimmed, so "  hi\n" becomes "hi\n". The whole of " hello" after
// joining becomes "hello".
std::string Tokenizer::finishText(std::string_view spaced) { return std::string(trimHorizontalSpace(spaced)); }

std::optional<std::string> Tokenizer::piece(std::int64_t id) const {
  auto found = idToToken_.find(id);
  if (found == idToToken_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tessaro
