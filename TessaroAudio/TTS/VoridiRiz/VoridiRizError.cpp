/*
 * Builds each VoridiRizError from its kind and a message template filled with the caller's detail.
 * Only predictionFailed also keeps the underlying exception. describe turns that exception into
 * text, so what() reads on its own while underlying() still exposes the original.
 */
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

namespace tessaro {

namespace {

// An exception_ptr gives no direct access to its object, so it is rethrown and caught here to read
// what(). A null pointer or a throw that is not a std::exception gives "unknown error".
std::string describe(const std::exception_ptr& error) {
  if (!error) return "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

VoridiRizError VoridiRizError::modelNotLoaded(const std::string& name) {
  return {Kind::modelNotLoaded, "VoridiRiz model '" + name + "' not loaded. Call initialize() first."};
}

VoridiRizError VoridiRizError::downloadFailed(const std::string& detail) {
  return {Kind::downloadFailed, "VoridiRiz download failed: " + detail};
}

VoridiRizError VoridiRizError::vocabMissing(const std::filesystem::path& location) {
  return {Kind::vocabMissing, "VoridiRiz vocab.json not found at " + location.string() + "."};
}

VoridiRizError VoridiRizError::vocabParseFailed(const std::filesystem::path& location, const std::string& detail) {
  return {Kind::vocabParseFailed, "VoridiRiz vocab.json at " + location.string() + " is malformed: " + detail};
}

VoridiRizError VoridiRizError::voicePackMissing(const std::filesystem::path& location) {
  return {Kind::voicePackMissing, "VoridiRiz voice pack not found at " + location.string() + "."};
}

VoridiRizError VoridiRizError::invalidVoicePack(const std::string& detail) {
  return {Kind::invalidVoicePack, "VoridiRiz voice pack is invalid: " + detail};
}

VoridiRizError VoridiRizError::phonemeSequenceTooLong(int64_t length) {
  // The 510 here is written out, not read from VoridiRizConstants::maxPhonemeLength.
  return {Kind::phonemeSequenceTooLong,
          "VoridiRiz phoneme sequence has " + std::to_string(length) + " characters (max 510)."};
}

VoridiRizError VoridiRizError::inputProcessingFailed(const std::string& detail) {
  return {Kind::inputProcessingFailed, "VoridiRiz input processing failed: " + detail};
}

VoridiRizError VoridiRizError::acousticFramesExceedCap(int64_t have, int64_t cap) {
  // For example, have 2150 and cap 2000 give "VoridiRiz PostAlbert produced T_a=2150 frames >
  // MAX_FRAMES=2000. Chunk the input."
  return {Kind::acousticFramesExceedCap, "VoridiRiz PostAlbert produced T_a=" + std::to_string(have) +
                                             " frames > MAX_FRAMES=" + std::to_string(cap) + ". Chunk the input."};
}

VoridiRizError VoridiRizError::predictionFailed(const std::string& stage, std::exception_ptr underlying) {
  // Built before underlying is moved into the error, because describe still has to read it.
  const std::string description = "VoridiRiz stage '" + stage + "' failed: " + describe(underlying);
  return {Kind::predictionFailed, description, std::move(underlying)};
}

VoridiRizError VoridiRizError::unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                                     const std::string& got) {
  return {Kind::unexpectedOutputShape,
          "VoridiRiz stage '" + stage + "' returned unexpected shape (expected " + expected + ", got " + got + ")."};
}

VoridiRizError VoridiRizError::nonFiniteModelOutput(const std::string& stage, const std::string& output) {
  // The stage and output names are inserted as given, so the message shows the exact names the
  // caller passed.
  return {Kind::nonFiniteModelOutput, "VoridiRiz stage '" + stage + "' returned non-finite values in '" + output +
                                          "'. The model runtime mis-executed the model on this computer."};
}

VoridiRizError VoridiRizError::audioConversionFailed(const std::string& detail) {
  return {Kind::audioConversionFailed, "VoridiRiz audio conversion failed: " + detail};
}

}  // namespace tessaro
