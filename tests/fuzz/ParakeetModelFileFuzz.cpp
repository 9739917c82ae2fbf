// The layout check a Parakeet model file passes before it reaches the
// parakeet library: any file gives success or ParakeetError::modelInvalid,
// never another exception, a crash or an allocation the file's counts ask for.
//
// The input's first byte chooses what the file is: 0, the rest of the input
// itself; 1, the generated model with the rest written over it at the offset
// the next four bytes name (little-endian, modulo the model's size); 2, the
// generated model cut at that offset with the rest appended. The generated
// model is the build's test-data/models/ggml-parakeet-hello.bin.

#include "app/Engines/ParakeetError.h"
#include "app/Engines/ParakeetModelFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string& generatedModel() {
  static const std::string bytes = [] {
    const char* data = std::getenv("TOLVANE_TEST_DATA");
    const std::filesystem::path model =
        std::filesystem::path(data ? data : "test-data") / "models" / "ggml-parakeet-hello.bin";
    std::ifstream in(model, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(in)), {});
    if (read.empty()) {
      std::fprintf(stderr, "cannot read %s (set TOLVANE_TEST_DATA to the build's test-data folder)\n",
                   model.c_str());
      std::abort();
    }
    return read;
  }();
  return bytes;
}

std::string fileFrom(std::string_view input) {
  if (input.empty()) return {};
  const unsigned mode = static_cast<unsigned char>(input[0]) % 3;
  if (mode == 0 || input.size() < 5) return std::string(input.substr(1));
  const std::string& model = generatedModel();
  std::uint32_t offset = 0;
  for (int i = 4; i >= 1; --i) offset = (offset << 8) | static_cast<unsigned char>(input[i]);
  offset %= model.size();
  const std::string_view rest = input.substr(5);
  if (mode == 1) {
    std::string patched = model;
    patched.replace(offset, std::min(rest.size(), model.size() - offset), rest);
    return patched;
  }
  return model.substr(0, offset) + std::string(rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  const std::filesystem::path file = scratch.write("model.bin", fileFrom(tolvane::fuzz::asText(data, size)));
  try {
    tolvane::ParakeetModelFile::check(file);
  } catch (const tolvane::ParakeetError& error) {
    if (error.kind() != tolvane::ParakeetError::Kind::modelInvalid) std::abort();
  }
  return 0;
}
