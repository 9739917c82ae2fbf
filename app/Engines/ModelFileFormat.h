#pragma once
// What a model file must look like before the store installs it or counts
// it as installed: the bytes every file of its format starts with, and, when
// the store knows the model's size, at least half of it. A web page, a
// cut-short body the server still announced with its short length, or a
// file of another kind fails here instead of being loaded, failing, and
// never being fetched again.
//
// Every file the store manages has one entry in ModelStore's table of
// formats (ModelStore::formatOf); a new file needs one line there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

struct ModelFileFormat {
  // The magic of whisper.cpp's own container (Whisper and voice-activity
  // models): 0x67676d6c stored little-endian.
  static constexpr std::string_view ggmlMagic{"lmgg", 4};
  // The magic of GGUF files (llama models).
  static constexpr std::string_view ggufMagic{"GGUF", 4};

  // The leading bytes of every file of the format.
  std::string_view magic;
  // The name of the format in messages ("ggml", "GGUF").
  std::string_view formatName;
  // The model's size as the store knows it, 0 when it knows none. A file
  // under half of it is refused: real files differ from the known size by a
  // few percent, a cut-short one by much more.
  std::int64_t knownBytes = 0;

  static ModelFileFormat ggml(std::int64_t knownBytes = 0) { return {ggmlMagic, "ggml", knownBytes}; }
  static ModelFileFormat gguf(std::int64_t knownBytes = 0) { return {ggufMagic, "GGUF", knownBytes}; }

  // The least size a file may have: half the known size, or the magic's
  // length when no size is known.
  std::int64_t minimumBytes() const;

  // Why a file starting with `head` (at least the magic's length when the
  // file is that long) and `size` bytes long is not of this format, as a
  // sentence ("the file is not a ggml model file."); nothing when it is.
  std::optional<std::string> problem(std::string_view head, std::int64_t size) const;
  // The same for a file on disk; a file that cannot be read has a problem too.
  std::optional<std::string> problemWithFile(const std::filesystem::path& path) const;
};

}  // namespace tolvane
