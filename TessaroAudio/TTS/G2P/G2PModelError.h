#pragma once
// Failures of the neural grapheme-to-phoneme model. what() is the exact text.

#include <stdexcept>
#include <string>

namespace tessaro {

class G2PModelError : public std::runtime_error {
public:
  enum class Kind { vocabLoadFailed, modelLoadFailed, encoderPredictionFailed, decoderPredictionFailed };

  // "Failed to load G2P g2p_vocab.json: " + detail.
  static G2PModelError vocabLoadFailed(const std::string& detail) {
    return {Kind::vocabLoadFailed, "Failed to load G2P g2p_vocab.json: " + detail};
  }
  // "Failed to load G2P model: " + detail.
  static G2PModelError modelLoadFailed(const std::string& detail) {
    return {Kind::modelLoadFailed, "Failed to load G2P model: " + detail};
  }
  static G2PModelError encoderPredictionFailed() {
    return {Kind::encoderPredictionFailed, "G2P encoder prediction failed."};
  }
  static G2PModelError decoderPredictionFailed() {
    return {Kind::decoderPredictionFailed, "G2P decoder prediction failed."};
  }

  Kind kind() const { return kind_; }

private:
  G2PModelError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
  Kind kind_;
};

}  // namespace tessaro
