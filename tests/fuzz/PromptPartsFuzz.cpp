// The language-model bridge's prompt parts: outside text (a transcript) in any
// bytes, in any number of pieces with or without special-token parsing, gives
// a NUL-terminated completion or a message within the caller's buffers.
// Pieces are separated by a 0xFF byte; a piece's first byte, when odd, asks
// for special-token parsing. The generated chain model runs on one thread.

#include "bridge/tol_llama_engine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::int32_t bufferSize = 64;
constexpr char guard = '#';

tol_llama_engine* loadedEngine() {
  const char* data = std::getenv("TOLVANE_TEST_DATA");
  const std::filesystem::path model = std::filesystem::path(data ? data : "test-data") / "models" / "chain.gguf";
  tol_llama_engine* engine = tol_llama_engine_create();
  char err[256];
  if (engine == nullptr || tol_llama_engine_load(engine, model.c_str(), 0, 256, 1, err, sizeof err) != 1) {
    std::fprintf(stderr, "cannot load %s (set TOLVANE_TEST_DATA to the build's test-data folder)\n", model.c_str());
    std::abort();
  }
  return engine;
}

// A buffer with guard bytes behind the part the engine may write.
struct Guarded {
  char bytes[bufferSize + 8];
  Guarded() { std::memset(bytes, guard, sizeof bytes); }
  bool intact() const {
    for (std::size_t i = bufferSize; i < sizeof bytes; ++i)
      if (bytes[i] != guard) return false;
    return std::memchr(bytes, '\0', bufferSize) != nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tol_llama_engine* const engine = loadedEngine();
  const std::vector<std::string_view> pieces = tolvane::fuzz::split(tolvane::fuzz::asText(data, size), "\xff");
  std::vector<std::string> texts;
  std::vector<tol_llama_prompt_part> parts;
  for (std::string_view piece : pieces) {
    const bool special = !piece.empty() && (static_cast<unsigned char>(piece.front()) & 1) != 0;
    texts.emplace_back(piece.empty() ? piece : piece.substr(1));
    parts.push_back({nullptr, special ? 1 : 0});
  }
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i].text = texts[i].c_str();
  Guarded out, err;
  const std::int32_t ok = tol_llama_engine_complete_parts(engine, parts.data(), static_cast<std::int32_t>(parts.size()),
                                                          4, out.bytes, bufferSize, err.bytes, bufferSize);
  if (!(ok == 1 ? out.intact() : err.intact())) std::abort();
  return 0;
}
