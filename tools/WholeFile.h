#pragma once
// Writing a generator's output whole: the bytes go to a file beside the final
// name, which is renamed over it once they are all written, so an
// interrupted build never leaves a half-written output that looks current.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace tolvane::tools {

inline void writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, path);
}

}  // namespace tolvane::tools
