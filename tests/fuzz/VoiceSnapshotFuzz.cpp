// PocketTTS voice snapshots ("<voice>.safetensors"): any bytes give a voice
// or a PocketTtsConstantsLoader::LoadError, never another exception or a read
// past the file, and every tensor the container reader accepts lies inside
// the bytes.

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Loader = tessaro::PocketTtsConstantsLoader;
  static const int silenced = tolvane::fuzz::silenceLog();
  (void)silenced;
  try {
    for (const auto& [name, tensor] : Loader::parseSafetensors(std::span<const std::uint8_t>(data, size), "voice")) {
      if (tensor.byteOffset < 0 || tensor.byteCount < 0 || std::size_t(tensor.byteOffset) > size ||
          std::size_t(tensor.byteCount) > size - std::size_t(tensor.byteOffset)) {
        std::abort();
      }
    }
  } catch (const Loader::LoadError&) {
  }
  static const std::filesystem::path pack = [] {
    const char* home = std::getenv("HOME");
    auto folder = std::filesystem::path(home ? home : "/tmp") / "voice-snapshot-fuzz";
    std::filesystem::create_directories(folder / "constants_bin");
    return folder;
  }();
  {
    std::ofstream out(pack / "constants_bin" / "voice.safetensors", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  try {
    const auto voice = Loader::loadVoice("voice", pack);
    for (const auto& layer : voice.cacheSnapshot->layers) {
      if (layer.cache.size() != std::size_t(2 * voice.cacheSnapshot->cacheSeqLen * 16 * 64)) std::abort();
    }
  } catch (const Loader::LoadError&) {
  }
  return 0;
}
