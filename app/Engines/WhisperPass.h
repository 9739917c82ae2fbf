#pragma once
// One decode of audio by a loaded Whisper context: the parameters handed to
// whisper_full and the reading of its segments.

#include <whisper.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct PassSettings {
  enum class Strategy { beamSearch, greedy };

  Strategy strategy = Strategy::beamSearch;
  std::string language;                     // handed to whisper as given ("en", "auto", …)
  std::string prompt;                       // trimmed before use; white space alone sets none
  float temperature = 0.0f;
  std::int32_t audioContext = 1500;         // encoder positions
  std::optional<std::string> vadModelPath;  // whisper's own voice-activity filtering when present
  int threads = 4;
};

// The whisper_full parameters for `settings`, starting from whisper's defaults
// for the strategy. Owns the NUL-terminated strings the parameters point at,
// so it must outlive the decode and cannot be copied or moved.
class PassParameters {
public:
  explicit PassParameters(const PassSettings& settings);
  PassParameters(const PassParameters&) = delete;
  PassParameters& operator=(const PassParameters&) = delete;
  const whisper_full_params& params() const { return params_; }

private:
  std::string language_;
  std::string prompt_;
  std::string vadModelPath_;
  whisper_full_params params_;
};

// Decodes `samples` (16 kHz mono) on `context` and returns the segment texts
// concatenated as whisper gives them (usually beginning with a space). The
// caller holds the context's lock. Throws WhisperError::decodeFailed when
// whisper_full fails; the context stays usable.
std::string runPass(whisper_context* context, const PassSettings& settings, const std::vector<float>& samples);

}  // namespace tolvane
