/*
 * Turns PassSettings into whisper_full parameters and runs one decode, joining the segment texts.
 * PassParameters first copies the language, trimmed prompt and voice-activity path into its own
 * strings and only then points the parameters at them. runPass keeps that object alive for the
 * whole whisper_full call.
 */
#include "app/Engines/WhisperPass.h"

#include "app/Engines/UnicodeTrim.h"
#include "app/Engines/WhisperError.h"

namespace tolvane {

namespace {

constexpr int finalBeamSize = 5;

}  // namespace

PassParameters::PassParameters(const PassSettings& settings)
    : language_(settings.language),
      prompt_(trimmedWhitespace(settings.prompt)),
      vadModelPath_(settings.vadModelPath.value_or("")),
      params_(whisper_full_default_params(settings.strategy == PassSettings::Strategy::beamSearch
                                              ? WHISPER_SAMPLING_BEAM_SEARCH
                                              : WHISPER_SAMPLING_GREEDY)) {
  params_.n_threads = settings.threads;
  params_.translate = false;
  params_.no_context = true;
  params_.no_timestamps = false;
  params_.single_segment = false;
  params_.print_special = false;
  params_.print_progress = false;
  params_.print_realtime = false;
  params_.print_timestamps = false;
  params_.audio_ctx = settings.audioContext;
  // A prompt that trims to nothing keeps whisper's default initial prompt, so a vocabulary of
  // white space alone sets none.
  if (!prompt_.empty()) {
    params_.initial_prompt = prompt_.c_str();
    params_.carry_initial_prompt = true;
  }
  params_.language = language_.c_str();
  params_.suppress_nst = true;
  params_.temperature = settings.temperature;
  if (settings.strategy == PassSettings::Strategy::beamSearch) params_.beam_search.beam_size = finalBeamSize;
  // These are the same default detector parameters VoiceActivityProbe measures with, so whisper's
  // filtering forms segments as the probe did.
  if (settings.vadModelPath) {
    params_.vad = true;
    params_.vad_model_path = vadModelPath_.c_str();
    params_.vad_params = whisper_vad_default_params();
  }
}

std::string runPass(whisper_context* context, const PassSettings& settings, const std::vector<float>& samples) {
  const PassParameters parameters(settings);
  const int result =
      whisper_full(context, parameters.params(), samples.data(), static_cast<int>(samples.size()));
  // On a nonzero code, no segments are read.
  if (result != 0) throw WhisperError::decodeFailed(result);
  std::string text;
  const int segments = whisper_full_n_segments(context);
  for (int i = 0; i < segments; ++i) {
    // A null segment text is skipped.
    if (const char* segment = whisper_full_get_segment_text(context, i)) text += segment;
  }
  return text;
}

}  // namespace tolvane
