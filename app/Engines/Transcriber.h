#pragma once
// The single front door to speech recognition: warms a model up, transcribes
// a finished recording, produces live drafts and cancels a running draft,
// routing every request to the engine of the model. A model with a local
// file (ModelStore::localURL) is a Whisper model and goes to the Whisper
// engine with that file; the Parakeet model has none and goes to the Parakeet
// engine. The text comes back exactly as the engine returned it.
//
// Drafts of every Whisper model run on whisperDraftModel (English only, so
// with the language "en"); with that model not installed a draft answers
// nothing.
//
// Threads: every member may be called from any thread (the coordinator calls
// from the main thread) and returns at once; the work runs on the engines'
// queues. The futures are set exactly once.

#include "app/Engines/WorkQueue.h"
#include "app/Models/TranscriptionModel.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class ModelStore;
class ParakeetEngine;
class WhisperEngine;

class Transcriber {
public:
  static constexpr TranscriptionModel whisperDraftModel = TranscriptionModel::baseEN;

  struct Options {
    // A new engine owned by this transcriber when absent.
    std::shared_ptr<WhisperEngine> whisper;
    // ParakeetEngine::shared() when absent.
    std::shared_ptr<ParakeetEngine> parakeet;
    // ModelStore::shared() when absent.
    std::shared_ptr<const ModelStore> store;
    // Where Whisper warm-ups run; detached threads when empty.
    WorkQueue queue;
  };

  explicit Transcriber(Options options = {});
  ~Transcriber();
  Transcriber(const Transcriber&) = delete;
  Transcriber& operator=(const Transcriber&) = delete;

  // Ready when the model is loaded or the attempt has failed; never fails (a
  // failure, a missing model file included, shows at the next
  // transcription). A Whisper model warms only its main context; the draft
  // model loads at the first draft.
  std::future<void> prewarm(TranscriptionModel model, bool useGPU);

  // The transcript of `samples` (16 kHz mono floats). `language` is the code
  // handed to recognition ("en", "auto", …); `vocabulary` the prompt of
  // VocabularyPrompt::build, which the Parakeet engine does not take. The
  // future throws the serving engine's error unchanged (WhisperError, or the
  // Parakeet engine's).
  std::future<std::string> transcribe(std::vector<float> samples, TranscriptionModel model, bool useGPU,
                                      std::string language, std::string vocabulary);

  // A live draft; nothing when there is nothing to show. Never fails.
  std::future<std::optional<std::string>> draft(std::vector<float> samples, TranscriptionModel model, bool useGPU,
                                                std::string language, std::string vocabulary);

  // Makes the drafts now running answer nothing. Returns at once.
  void cancelDraft();

  // The model that must be installed for drafts with `model` to work:
  // whisperDraftModel for every Whisper model, nothing for Parakeet.
  static std::optional<TranscriptionModel> draftModelToInstall(TranscriptionModel model);

private:
  std::shared_ptr<WhisperEngine> whisper_;
  std::shared_ptr<ParakeetEngine> parakeet_;
  std::shared_ptr<const ModelStore> store_;
  WorkQueue queue_;
};

}  // namespace tolvane
