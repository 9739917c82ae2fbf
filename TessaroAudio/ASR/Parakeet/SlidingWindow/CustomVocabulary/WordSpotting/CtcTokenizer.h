#pragma once
// The CTC model's tokenizer: the BPE tokenizer of the model folder's
// "tokenizer.json", with the encodings vocabulary terms need (with the
// word-boundary marker in front, without it, and both).
//
// Immutable once loaded; share it between threads freely. Loading blocks the
// calling thread while it reads one file.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/BpeTokenizer.h"
#include "platform/folders/Folders.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class CtcTokenizer {
public:
  class Error : public std::runtime_error {
  public:
    enum class Kind { tokenizerNotFound, missingFile, initializationFailed, applicationSupportNotFound };
    // "tokenizer.json not found at <folder path>".
    static Error tokenizerNotFound(const std::filesystem::path& folder);
    // "Missing required file '<name>' in <folder path>".
    static Error missingFile(const std::string& name, const std::filesystem::path& folder);
    // "Failed to initialize HuggingFace tokenizer: <the underlying error's text>".
    static Error initializationFailed(std::exception_ptr underlying);
    // "Application Support directory not found".
    static Error applicationSupportNotFound();
    Kind kind() const { return kind_; }
    // The error initializationFailed wraps; null for the other kinds.
    std::exception_ptr underlying() const { return underlying_; }

  private:
    Error(Kind kind, const std::string& description, std::exception_ptr underlying = nullptr)
        : std::runtime_error(description), kind_(kind), underlying_(std::move(underlying)) {}
    Kind kind_;
    std::exception_ptr underlying_;
  };

  explicit CtcTokenizer(std::shared_ptr<const BpeTokenizer> bpeTokenizer);

  // Loads from the 110M CTC model's folder in the application-support folder.
  static std::shared_ptr<const CtcTokenizer> load(const platform::Folders& folders = platform::XdgFolders::shared());

  // Throws tokenizerNotFound when the folder has no "tokenizer.json", and
  // initializationFailed wrapping any failure of reading or parsing it.
  static std::shared_ptr<const CtcTokenizer> load(const std::filesystem::path& folder);

  // With the word-boundary marker in front.
  std::vector<std::int64_t> encode(std::string_view text) const;
  std::vector<std::int64_t> encodeWithoutBoundary(std::string_view text) const;
  // Both encodings, with the marker first; one entry when they are equal.
  std::vector<std::vector<std::int64_t>> encodeVariants(std::string_view text) const;

  const BpeTokenizer& bpeTokenizer() const { return *bpeTokenizer_; }

private:
  static std::filesystem::path getCtcModelDirectory(const platform::Folders& folders);

  std::shared_ptr<const BpeTokenizer> bpeTokenizer_;
};

}  // namespace tessaro
