// The offline diarizer's downloaded "plda-parameters.json": any bytes give the
// psi vector or an OfflineDiarizationError or the JSON parser's error, never
// another exception or a crash. A vector that loads holds at least one value,
// and written back as Base64 it loads again equal.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerModels.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Standard Base64 with '=' padding. For example, four bytes make one full group of four
// characters, then a group with count 1 that gives two characters and "==", eight in all.
std::string base64(const std::string& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // A group of count bytes needs count + 1 characters, and the remaining positions become '='.
    for (std::size_t k = 0; k < 4; ++k) text += k <= count ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// Each value is narrowed to a 32-bit float and written lowest byte first, whatever the host's byte
// order.
std::string littleEndianBytes(const std::vector<double>& values) {
  std::string bytes;
  for (const double value : values) {
    const float single = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((bits >> (8 * k)) & 0xff);
  }
  return bytes;
}

// NaN is counted equal to NaN, because == alone would fail a vector holding NaN.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::OfflineDiarizerModels;
  // One folder serves every input, and the file is overwritten on each run.
  static const tolvane::fuzz::ScratchFolder folder;
  folder.write("plda-parameters.json", tolvane::fuzz::asText(data, size));
  std::vector<double> psi;
  try {
    psi = OfflineDiarizerModels::loadPLDAPsi(folder.path());
  } catch (const tessaro::OfflineDiarizationError&) {
    return 0;
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  // A load that succeeds must give at least one value.
  if (psi.empty()) std::abort();
  // Writes the psi values back in the tensors.psi.data_base64 layout that the loader reads.
  const nlohmann::json again = {{"tensors", {{"psi", {{"data_base64", base64(littleEndianBytes(psi))}}}}}};
  folder.write("plda-parameters.json", again.dump());
  try {
    // The second load must succeed and match the first, so any exception here aborts as well.
    if (!same(OfflineDiarizerModels::loadPLDAPsi(folder.path()), psi)) std::abort();
  } catch (const std::exception&) {
    std::abort();
  }
  return 0;
}
