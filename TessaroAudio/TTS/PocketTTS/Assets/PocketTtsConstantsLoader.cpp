/*
 * Builds a PocketTtsConstantsBundle from a pack's constants_bin folder. It reads the BOS embedding
 * and the text embedding table as raw float files whose element counts are checked against
 * PocketTtsConstants, then the SentencePiece tokenizer model, then the optional bos_before_voice
 * embedding. Each raw file goes through loadRawFloats, which turns absence into
 * LoadError::fileNotFound and a rejected count into LoadError::invalidSize before any float is
 * copied. Any throw abandons the partly filled bundle, so the caller gets either a complete bundle
 * or an exception.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsFileBytes.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsConstants.h"

#include <functional>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// One logger for the file, built on the first call; a function-local static is initialized only
// once, even with concurrent callers.
const AppLogger& logger() {
  static const AppLogger instance("PocketTtsConstantsLoader");
  return instance;
}

// A raw float file: headerless little-endian floats, the count being the byte
// count / 4 (up to three trailing bytes are ignored). `accepts` is the size
// rule and `expected` the number a refusal reports.
std::vector<float> loadRawFloats(const fs::path& file, const std::string& label,
                                 const std::function<bool(int64_t)>& accepts, int64_t expected) {
  if (!fs::exists(file)) throw PocketTtsConstantsLoader::LoadError::fileNotFound(label);
  const auto bytes = readPocketTtsFileBytes(file);
  // Integer division drops a partial float: 4099 bytes give a count of 1024, so a file with up to
  // three stray trailing bytes still passes an exact-count rule.
  const auto count = int64_t(bytes.size() / 4);
  if (!accepts(count)) throw PocketTtsConstantsLoader::LoadError::invalidSize(label, expected, count);
  return littleEndianFloats(bytes.data(), std::size_t(count));
}

}  // namespace

PocketTtsConstantsBundle PocketTtsConstantsLoader::load(const fs::path& packFolder) {
  const fs::path constantsBin = packFolder / "constants_bin";
  PocketTtsConstantsBundle bundle;
  bundle.bosEmbedding = loadRawFloats(constantsBin / "bos_emb.bin", "bos_emb",
                                      [](int64_t count) { return count == PocketTtsConstants::latentDim; },
                                      PocketTtsConstants::latentDim);
  // Table rows are embeddingDim floats wide, and any positive whole number of rows is accepted; an
  // empty file or one ending in a partial row fails, and the refusal reports one row as the
  // expected count.
  constexpr int64_t row = PocketTtsConstants::embeddingDim;
  bundle.textEmbedTable = loadRawFloats(constantsBin / "text_embed_table.bin", "text_embed_table",
                                        [](int64_t count) { return count > 0 && count % row == 0; }, row);
  const fs::path tokenizerFile = constantsBin / "tokenizer.model";
  // Checked before reading so that a missing tokenizer is reported as fileNotFound and not as a
  // file system error.
  if (!fs::exists(tokenizerFile)) throw LoadError::fileNotFound("tokenizer.model");
  const auto modelData = readPocketTtsFileBytes(tokenizerFile);
  try {
    // Only SentencePieceProto::ParseFailure is rewrapped as tokenizerLoadFailed; any other
    // exception from the constructor passes through unchanged.
    bundle.tokenizer = SentencePieceTokenizer(modelData);
  } catch (const SentencePieceProto::ParseFailure& failure) {
    throw LoadError::tokenizerLoadFailed(failure.what());
  }
  // Only an absent file gives nullopt; a file that is present but has the wrong size still throws
  // invalidSize and fails the whole load.
  bundle.bosBeforeVoice = loadBosBeforeVoiceIfPresent(constantsBin);
  logger().info("Loaded PocketTTS constants from " + packFolder.filename().string());
  return bundle;
}

std::optional<std::vector<float>> PocketTtsConstantsLoader::loadBosBeforeVoiceIfPresent(const fs::path& constantsBin) {
  const fs::path file = constantsBin / "bos_before_voice.bin";
  if (!fs::exists(file)) {
    logger().debug(
        "PocketTTS constants_bin/bos_before_voice.bin not present; cloned-voice v1 prefill will fail until the "
        "language pack is updated");
    return std::nullopt;
  }
  constexpr int64_t expected = PocketTtsConstants::embeddingDim;
  // The file must hold exactly embeddingDim floats; a refusal reports that same count as expected.
  return loadRawFloats(file, "bos_before_voice", [](int64_t count) { return count == expected; }, expected);
}

}  // namespace tessaro
