#pragma once
// What the coordinator asks of speech recognition: warming a model up, final
// transcripts, live drafts and cancelling a draft, each answered on the main
// loop. The application serves it with the Transcriber, which routes every
// request to the engine of the model; tests serve it with a scripted double.
//
// Main thread only. Every completion runs on the main loop after the call
// has returned, exactly once.

#include "app/Models/TranscriptionModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// A transcript, or the description of the error that prevented it.
struct TranscriptOutcome {
  std::optional<std::string> text;
  std::string error;  // the user-facing description when `text` is absent
};

class RecognitionService {
public:
  virtual ~RecognitionService() = default;

  // Loads the model; `done` runs when it is loaded or the attempt has failed
  // (a failure shows at the next transcription).
  virtual void prewarm(TranscriptionModel model, bool useGPU, std::function<void()> done) = 0;

  // The transcript of `samples` (16 kHz mono floats), unchanged from the engine.
  virtual void transcribe(std::vector<float> samples, TranscriptionModel model, bool useGPU, std::string language,
                          std::string vocabulary, std::function<void(TranscriptOutcome)> done) = 0;

  // A live draft; nothing when there is nothing to show. Never fails.
  virtual void draft(std::vector<float> samples, TranscriptionModel model, bool useGPU, std::string language,
                     std::string vocabulary, std::function<void(std::optional<std::string>)> done) = 0;

  // Makes the draft now running answer nothing. Returns at once.
  virtual void cancelDraft() = 0;

  // The model that must be installed for drafts with `model`; nothing when
  // the model drafts itself.
  virtual std::optional<TranscriptionModel> draftModelToInstall(TranscriptionModel model) const = 0;
};

}  // namespace tolvane
