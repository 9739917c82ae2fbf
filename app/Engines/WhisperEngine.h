#pragma once
// Speech recognition with Whisper model files through whisper.cpp. Keeps up
// to three native handles for its whole life: the main context for final
// transcripts of the active model, a separate draft context for the live
// drafts shown while the user speaks (so drafts neither evict the active model
// nor wait for it), and a voice-activity probe that measures the speech in an
// utterance so the encoder runs over a window no longer than needed.
//
// Four independent locks: one per context, one for the probe and one for the
// draft-abort flag; no operation holds two at a time. Decodes run as work
// items on a background queue; results come back through futures, each set
// exactly once. A work item holds the engine weakly: once the engine is gone,
// a final transcription yields "" and a draft nothing.

#include "app/Engines/WhisperError.h"
#include "app/Engines/WorkQueue.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Folders;
}

namespace tolvane {

class ResidentContext;
class SpeechMeasure;

class WhisperEngine : public std::enable_shared_from_this<WhisperEngine> {
public:
  // Runs a work item on some background thread.
  using WorkQueue = tolvane::WorkQueue;

  // The voice-activity model, relative to the resources folder.
  static constexpr const char* vadModelResource = "models/ggml-silero-v5.1.2.bin";

  struct Options {
    // Where the voice-activity model is looked up: the resources folder,
    // then the model store's models folder below application support; the
    // process's folders when absent.
    std::shared_ptr<const platform::Folders> folders;
    // Where decodes run; a new detached thread per work item when absent.
    WorkQueue queue;
    // Threads of every decode and of the probe. When absent, decoding uses
    // max(4, active processors) and the probe min(active processors, 4). A
    // decode takes no more threads than the processors other programs have
    // left free since the last look (platform::FreeProcessors).
    std::optional<int> threads;
    // What measures the speech for the window; whisper.cpp's voice-activity
    // detector when absent.
    std::shared_ptr<SpeechMeasure> speechMeasure;
  };

  // An engine with nothing loaded.
  static std::shared_ptr<WhisperEngine> create(Options options = {});
  ~WhisperEngine();
  WhisperEngine(const WhisperEngine&) = delete;
  WhisperEngine& operator=(const WhisperEngine&) = delete;

  // Loads, or keeps, the main context for the model file and GPU setting.
  // Never fails: a failure leaves no main context and shows at the next
  // transcription. Blocks; call it off the main thread.
  void prewarm(const std::filesystem::path& modelPath, bool useGPU);
  // Whether a prewarm has loaded the main context once.
  bool isPrewarmed() const;

  // Frees the main context; the draft context and the probe stay.
  void unload();

  // Recognizes `samples` (16 kHz mono, −1…1) on the main context with beam
  // search. A transcript that loops is decoded once more at a higher
  // temperature (see settleLoopingText); the text returned has its loops
  // collapsed and may be empty. Makes a running draft's result be thrown away.
  // `language` is handed to whisper as given ("en", "auto", …); `vocabulary`
  // is the prompt text (VocabularyPrompt::build), possibly empty. The future
  // fails with WhisperError: noAudio for no samples, modelMissing, loadFailed
  // or decodeFailed.
  std::future<std::string> transcribe(std::vector<float> samples, const std::filesystem::path& modelPath, bool useGPU,
                                      std::string language, std::string vocabulary);

  // A live draft of `samples`: one greedy decode on the draft context, loops
  // collapsed. Never fails: nothing on no samples, on any error, or when the
  // draft was cancelled (cancelDraft, or a transcribe started) before its
  // decode ended.
  std::future<std::optional<std::string>> draft(std::vector<float> samples, const std::filesystem::path& modelPath,
                                                bool useGPU, std::string language, std::string vocabulary);

  // Makes the draft now running return nothing. A later draft is not affected.
  void cancelDraft();

  // The encoder window for `samples`: cut to the speech the probe finds (see
  // AudioWindow), or the full window when the voice-activity model is missing,
  // the probe cannot be created or finds no segment list. Blocks.
  //
  // Audio so short that no speech the probe could find would give more than
  // the floor gets the floor without the probe (mayUseFloorWithoutProbe).
  // That differs from the probe's answer only where the probe finds no
  // speech or cannot run: then whisper_full's own voice-activity step finds
  // no speech either and returns before its encoder runs (or fails as it
  // would with the probe's window), so the window is never used.
  std::int32_t encoderContext(const std::vector<float>& samples);

  // Whether every amount of speech the probe can find in `sampleCount`
  // samples gives the floor window.
  static bool mayUseFloorWithoutProbe(std::size_t sampleCount);

  // Seconds of speech the probe finds in `samples`, or nothing when the probe
  // is unavailable. Blocks.
  std::optional<double> speechSeconds(const std::vector<float>& samples);

  // The voice-activity model file: the one in the resources folder when it
  // exists, else the models folder's when it passes the store's format check.
  std::optional<std::string> vadModelPath() const;

private:
  explicit WhisperEngine(Options options);

  std::string transcribeNow(const std::vector<float>& samples, const std::string& modelPath, bool useGPU,
                            const std::string& language, const std::string& vocabulary);
  std::optional<std::string> draftNow(const std::vector<float>& samples, const std::string& modelPath, bool useGPU,
                                      const std::string& language, const std::string& vocabulary);
  std::int32_t encoderContext(const std::vector<float>& samples, const std::optional<std::string>& vadPath);
  int passThreads() const;
  void setDraftAborted(bool aborted);
  bool draftAborted();

  const Options options_;
  const int decodeThreads_;
  const std::unique_ptr<ResidentContext> main_;
  const std::unique_ptr<ResidentContext> draft_;
  const std::shared_ptr<SpeechMeasure> probe_;
  std::mutex draftAbortLock_;
  bool draftAborted_ = false;
  std::atomic<bool> isPrewarmed_ = false;
};

}  // namespace tolvane
