/*
 * Computes SHA-256 digests as lowercase hex text through OpenSSL's EVP interface, either for an
 * in-memory byte string or for a file read in 64 KiB chunks. A small RAII context owns the EVP
 * digest context: it sets it up for SHA-256 on construction, throwing an io error when that fails,
 * and frees it on destruction. Callers feed bytes with update and call finishHex once.
 */
#include "platform/ml/Sha256.h"

#include "platform/ml/MLError.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace platform::ml {
namespace {

struct DigestContext {
  DigestContext() : context(EVP_MD_CTX_new()) {
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
      // The destructor does not run when the constructor throws, so the context is freed here.
      // EVP_MD_CTX_free accepts null, which covers a failed allocation too.
      EVP_MD_CTX_free(context);
      throw MLError(MLError::Code::io, "SHA-256 is not available");
    }
  }
  ~DigestContext() { EVP_MD_CTX_free(context); }
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;

  void update(const void* bytes, std::size_t count) { EVP_DigestUpdate(context, bytes, count); }

  std::string finishHex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    // Each byte becomes two digits, high nibble first, e.g. 0x3a gives "3a", so a 32-byte digest
    // yields 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
      text.push_back(kHex[digest[i] >> 4]);
      text.push_back(kHex[digest[i] & 0xf]);
    }
    return text;
  }

  EVP_MD_CTX* context;
};

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  DigestContext digest;
  digest.update(bytes.data(), bytes.size());
  return digest.finishHex();
}

std::string fileSha256Hex(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MLError(MLError::Code::io, "cannot read " + file.string());
  DigestContext digest;
  std::array<char, 1 << 16> buffer;
  // The last read stops at end of file with a short gcount, and that partial chunk is still
  // hashed. An empty file hashes zero bytes.
  while (in) {
    in.read(buffer.data(), buffer.size());
    digest.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // bad() separates a real read error from the normal end-of-file state that ends the loop.
  if (in.bad()) throw MLError(MLError::Code::io, "cannot read " + file.string());
  return digest.finishHex();
}

}  // namespace platform::ml
