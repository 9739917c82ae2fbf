/*
 * Loads the CTC model's tokenizer by handing a folder to BpeTokenizer::load and wrapping the
 * result, and encodes text with or without the word-boundary marker. Loading first checks that
 * "tokenizer.json" exists. It then turns any failure of the BPE loader into an
 * initializationFailed error that keeps the original exception. The encoders only forward to the
 * shared BPE tokenizer.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcTokenizer.h"

#include "TessaroAudio/Shared/Download/DomainError.h"

namespace tessaro {

namespace fs = std::filesystem;

CtcTokenizer::Error CtcTokenizer::Error::tokenizerNotFound(const fs::path& folder) {
  return Error(Kind::tokenizerNotFound, "tokenizer.json not found at " + folder.string());
}
CtcTokenizer::Error CtcTokenizer::Error::missingFile(const std::string& name, const fs::path& folder) {
  return Error(Kind::missingFile, "Missing required file '" + name + "' in " + folder.string());
}
CtcTokenizer::Error CtcTokenizer::Error::initializationFailed(std::exception_ptr underlying) {
  return Error(Kind::initializationFailed, "Failed to initialize HuggingFace tokenizer: " + describe(underlying),
               underlying);
}
CtcTokenizer::Error CtcTokenizer::Error::applicationSupportNotFound() {
  return Error(Kind::applicationSupportNotFound, "Application Support directory not found");
}

CtcTokenizer::CtcTokenizer(std::shared_ptr<const BpeTokenizer> bpeTokenizer) : bpeTokenizer_(std::move(bpeTokenizer)) {}

// An empty application-support path is refused rather than turned into a relative path; the folder
// name is fixed to the 110M model's folder.
fs::path CtcTokenizer::getCtcModelDirectory(const platform::Folders& folders) {
  const fs::path support = folders.applicationSupport();
  if (support.empty()) throw Error::applicationSupportNotFound();
  return support / "TessaroAudio" / "Models" / "parakeet-ctc-110m-coreml";
}

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load(const platform::Folders& folders) {
  return load(getCtcModelDirectory(folders));
}

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load(const fs::path& folder) {
  std::error_code error;
  // A filesystem error during the check also yields false here, so it is reported as
  // tokenizerNotFound too.
  if (!fs::exists(folder / "tokenizer.json", error)) throw Error::tokenizerNotFound(folder);
  try {
    return std::make_shared<const CtcTokenizer>(BpeTokenizer::load(folder));
  } catch (...) {
    throw Error::initializationFailed(std::current_exception());
  }
}

std::vector<std::int64_t> CtcTokenizer::encode(std::string_view text) const {
  // The two encoders differ only in the third argument, which selects the marker; both pass false
  // as the second.
  return bpeTokenizer_->encode(text, false, true);
}

std::vector<std::int64_t> CtcTokenizer::encodeWithoutBoundary(std::string_view text) const {
  return bpeTokenizer_->encode(text, false, false);
}

std::vector<std::vector<std::int64_t>> CtcTokenizer::encodeVariants(std::string_view text) const {
  std::vector<std::vector<std::int64_t>> variants{encode(text)};
  auto plain = encodeWithoutBoundary(text);
  // The comparison is over the whole id sequence, so equal encodings collapse to one entry and
  // callers never get the same ids twice.
  if (plain != variants.front()) variants.push_back(std::move(plain));
  return variants;
}

}  // namespace tessaro
