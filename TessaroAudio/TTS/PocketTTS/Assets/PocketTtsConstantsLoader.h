#pragma once
// Reads a language pack's constants_bin folder: the constants bundle, and the
// voice snapshots stored there as safetensors files. Every file is treated as
// untrusted: sizes, offsets and shapes are checked before anything is read,
// and a failed load leaves nothing behind. Keeps no state; call from any thread.

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsBundle.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class PocketTtsConstantsLoader {
public:
  // what() is the payload text: a file label or name, or a message.
  class LoadError : public std::runtime_error {
  public:
    enum class Kind { fileNotFound, invalidSize, malformed, tokenizerLoadFailed };

    static LoadError fileNotFound(const std::string& text) { return LoadError(Kind::fileNotFound, text, 0, 0); }
    static LoadError invalidSize(const std::string& text, int64_t expected, int64_t actual) {
      return LoadError(Kind::invalidSize, text, expected, actual);
    }
    static LoadError malformed(const std::string& text) { return LoadError(Kind::malformed, text, 0, 0); }
    static LoadError tokenizerLoadFailed(const std::string& text) {
      return LoadError(Kind::tokenizerLoadFailed, text, 0, 0);
    }

    Kind kind() const { return kind_; }
    // Meaningful for invalidSize only.
    int64_t expected() const { return expected_; }
    int64_t actual() const { return actual_; }

  private:
    LoadError(Kind kind, const std::string& text, int64_t expected, int64_t actual)
        : std::runtime_error(text), kind_(kind), expected_(expected), actual_(actual) {}
    Kind kind_;
    int64_t expected_;
    int64_t actual_;
  };

  // One entry of a safetensors header. The dtype is not checked here; the
  // reader of each tensor checks it against the shape and byte count.
  struct SafetensorsTensor {
    std::string dtype;
    std::vector<int64_t> shape;
    // From the start of the file: 8 + header length + begin.
    int64_t byteOffset = 0;
    int64_t byteCount = 0;
  };

  // `packFolder` holds constants_bin. Throws LoadError, or the file system's
  // error for a file that exists but cannot be read.
  static PocketTtsConstantsBundle load(const std::filesystem::path& packFolder);
  // The 1024 values of bos_before_voice.bin, or nullopt (logged) when the file is absent.
  static std::optional<std::vector<float>> loadBosBeforeVoiceIfPresent(const std::filesystem::path& constantsBin);
  // The snapshot voice constants_bin/<name>.safetensors; the name keeps only
  // its letters, numbers and "_", so it never leaves the folder.
  static PocketTtsVoiceData loadVoice(std::string_view name, const std::filesystem::path& packFolder);
  // The file name part of a voice name: its user-perceived characters that
  // begin with a letter or a number, and "_"; may be empty.
  static std::string sanitizedVoiceName(std::string_view name);

  // The tensors of a safetensors file's whole content; messages begin with `fileLabel`.
  // A tensor's bytes are known to lie inside `content` when this returns.
  static std::map<std::string, SafetensorsTensor> parseSafetensors(std::span<const uint8_t> content,
                                                                  const std::string& fileLabel);

private:
  static PocketTtsVoiceCacheSnapshot loadVoiceSnapshot(const std::filesystem::path& file, const std::string& voiceName);
};

}  // namespace tessaro
