/*
 * Holds the jieba HMM's start, transition and emission log probabilities and converts them to and
 * from bytes. decode checks sizes, reads little-endian 32-bit floats widened to double, and keys
 * each emission row by its code point's UTF-8 text. load reads the three files and hands them to
 * decode. encoded writes the same layout back, narrowing to float and sorting the emission records
 * by code point. The public constructor instead checks vectors already in memory.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmmTables.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {

namespace {

// 4 floats of 4 bytes for start, 16 for trans, and each emit record is a u32 code point followed
// by 4 floats.
constexpr std::size_t startBytes = 16;
constexpr std::size_t transBytes = 64;
constexpr std::size_t emitRecordBytes = 20;

// Little-endian: bytes 01 00 00 00 give 1, bytes 00 01 00 00 give 256.
uint32_t readU32(std::string_view bytes, std::size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
         uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The bits are taken as a single-precision float and then widened to double, which loses nothing.
double readFloat(std::string_view bytes, std::size_t at) { return std::bit_cast<float>(readU32(bytes, at)); }

void writeU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
}

// Narrowing to float may round, so encoded() reproduces decoded tables exactly but not arbitrary
// doubles given to the constructor.
void writeFloat(std::string& out, double value) { writeU32(out, std::bit_cast<uint32_t>(float(value))); }

// 16 bytes hold the at most 8 hex digits of a u32 and the terminator.
std::string lowerHex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x", value);
  return buffer;
}

}  // namespace

MandarinJiebaHmmTables::LoadError MandarinJiebaHmmTables::LoadError::truncated(const std::string& name) {
  return {Kind::truncated, name, "Jieba HMM table " + name + " is truncated"};
}

MandarinJiebaHmmTables::LoadError MandarinJiebaHmmTables::LoadError::wrongSize(const std::string& name,
                                                                               std::size_t expected,
                                                                               std::size_t actual) {
  return {Kind::wrongSize, name,
          "Jieba HMM table " + name + " has size " + std::to_string(actual) + " bytes, expected " +
              std::to_string(expected),
          expected, actual};
}

MandarinJiebaHmmTables::MandarinJiebaHmmTables(const std::vector<double>& start,
                                               const std::vector<std::vector<double>>& trans,
                                               const std::unordered_map<std::string, Row>& emit)
    : emit_(emit.begin(), emit.end()) {
  // emit_ is already copied when these checks run; a throw discards the partly built object.
  if (start.size() != 4)
    throw std::invalid_argument("Jieba HMM start needs 4 values, got " + std::to_string(start.size()));
  if (trans.size() != 4)
    throw std::invalid_argument("Jieba HMM trans needs 4 rows, got " + std::to_string(trans.size()));
  for (const auto& row : trans) {
    if (row.size() != 4)
      throw std::invalid_argument("Jieba HMM trans row needs 4 values, got " + std::to_string(row.size()));
  }
  // One scalar per key, so lookups by the single characters that search passes can match.
  for (const auto& [key, row] : emit_) {
    if (!MandarinText::isSingleScalar(key))
      throw std::invalid_argument("Jieba HMM emit key '" + key + "' is not one scalar");
  }
  // Reached only after every size check, so exactly 4 values go into each fixed row.
  std::copy(start.begin(), start.end(), start_.begin());
  for (std::size_t from = 0; from < 4; ++from) std::copy(trans[from].begin(), trans[from].end(), trans_[from].begin());
}

MandarinJiebaHmmTables MandarinJiebaHmmTables::decode(std::string_view startData, std::string_view transData,
                                                      std::string_view emitData) {
  if (startData.size() != startBytes) throw LoadError::wrongSize("start", startBytes, startData.size());
  if (transData.size() != transBytes) throw LoadError::wrongSize("trans", transBytes, transData.size());
  // Only the record alignment is checked. Empty emission data is accepted and gives an empty map,
  // after which every character gets the unknown row.
  if (emitData.size() % emitRecordBytes != 0) throw LoadError::truncated("emit (size not a multiple of 20)");
  MandarinJiebaHmmTables tables;
  // Start floats sit at offsets 0, 4, 8, 12; trans[from][to] at 16*from + 4*to, so trans[1][2] is
  // at byte 24.
  for (std::size_t s = 0; s < 4; ++s) tables.start_[s] = readFloat(startData, 4 * s);
  for (std::size_t from = 0; from < 4; ++from) {
    for (std::size_t to = 0; to < 4; ++to) tables.trans_[from][to] = readFloat(transData, 16 * from + 4 * to);
  }
  tables.emit_.reserve(emitData.size() / emitRecordBytes);
  for (std::size_t at = 0; at < emitData.size(); at += emitRecordBytes) {
    const uint32_t codePoint = readU32(emitData, at);
    // Values above the last Unicode scalar, and surrogates, are reported as truncated with the hex
    // value, as in "emit codepoint U+d800".
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      throw LoadError::truncated("emit codepoint U+" + lowerHex(codePoint));
    }
    Row row;
    for (std::size_t s = 0; s < 4; ++s) row[s] = readFloat(emitData, at + 4 + 4 * s);
    // A code point that appears twice keeps the row of its later record.
    tables.emit_[MandarinText::fromScalar(codePoint)] = row;
  }
  return tables;
}

MandarinJiebaHmmTables MandarinJiebaHmmTables::load(const std::filesystem::path& directory) {
  // Read in this order, so an unreadable start file stops the load before the other two are tried.
  const std::string start = readFileContents(directory / "jieba_hmm_start.bin");
  const std::string trans = readFileContents(directory / "jieba_hmm_trans.bin");
  const std::string emit = readFileContents(directory / "jieba_hmm_emit.bin");
  return decode(start, trans, emit);
}

MandarinJiebaHmmTables::Encoded MandarinJiebaHmmTables::encoded() const {
  Encoded out;
  for (const double value : start_) writeFloat(out.start, value);
  for (const auto& row : trans_) {
    for (const double value : row) writeFloat(out.trans, value);
  }
  // Pointers into emit_ stay valid because emit_ is not changed during this call.
  std::vector<std::pair<uint32_t, const Row*>> records;
  records.reserve(emit_.size());
  for (const auto& [key, row] : emit_) records.emplace_back(uint32_t(MandarinText::firstScalar(key)), &row);
  // Sorting makes the bytes independent of hash order; keys are distinct single scalars, so no two
  // code points tie.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.emit.reserve(records.size() * emitRecordBytes);
  for (const auto& [codePoint, row] : records) {
    writeU32(out.emit, codePoint);
    for (const double value : *row) writeFloat(out.emit, value);
  }
  return out;
}

}  // namespace tessaro
