#pragma once
// Runs the multilingual Parakeet transducer (model version 3, 8-bit encoder)
// through the speech package's batch recognizer. The model set is fetched
// and loaded on first use and stays loaded for the life of the process; any
// number of concurrent callers share one loading; a final transcription
// voids a draft that is still running. Samples go to the recognizer
// unchanged (16 kHz mono floats in −1…1).
//
// Threads: every member may be called from any thread. The state (the
// loaded recognizer, the loading in flight, the draft flag) sits behind one
// mutex that is never held while loading or recognizing. Loading and
// recognition run as items on the work queue; an item that recognizes waits
// for the loading item, so the queue must run items concurrently (the
// default starts a thread per item).

#include "app/Engines/ProgressCallback.h"
#include "app/Engines/WorkQueue.h"

#include "TessaroAudio/ModelNames/ParakeetEncoderPrecision.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelVersion.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/Shared/Language.h"
#include "platform/core/Cancellation.h"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {
class AsrManager;
}

namespace tolvane {

class ParakeetEngine : public std::enable_shared_from_this<ParakeetEngine> {
public:
  using Recognizer = std::shared_ptr<tessaro::AsrManager>;
  // Puts the model set on disk when it is missing and loads it into a new
  // recognizer. Blocks; runs on the work queue. Should stop promptly once
  // `cancellation` fires.
  using Loader =
      std::function<Recognizer(const tessaro::DownloadProgressHandler& progress, const platform::CancellationToken& cancellation)>;

  // The one model choice of the application: no setting changes it.
  static constexpr tessaro::AsrModelVersion modelVersion = tessaro::AsrModelVersion::v3;
  static constexpr tessaro::ParakeetEncoderPrecision encoderPrecision = tessaro::ParakeetEncoderPrecision::int8;

  struct Options {
    // loadModelSet when empty.
    Loader load;
    // Detached threads when empty.
    WorkQueue queue;
  };

  static std::shared_ptr<ParakeetEngine> create(Options options = {});
  // The process-wide engine, made with the default options on first use.
  static std::shared_ptr<ParakeetEngine> shared();

  // The speech package's folder of the model set. Only computes a path.
  static std::filesystem::path modelsDirectory();
  // Every compiled model of the set and its vocabulary are on disk. Neither
  // loads nor downloads.
  static bool isInstalled();

  // The default loader: the speech package downloads the v3 set with the
  // int8 encoder into modelsDirectory() when anything is missing (nothing is
  // fetched otherwise) and loads it with its recovery policy; the result goes
  // into a new recognizer with the default configuration. Throws the
  // package's download and load errors.
  static Recognizer loadModelSet(const tessaro::DownloadProgressHandler& progress,
                                 const platform::CancellationToken& cancellation);

  // Brings the engine to the loaded state and yields the recognizer. A
  // loading in flight is joined (its starter's progress callback alone gets
  // the reports); a loaded engine answers at once. Every report of the
  // download and of the load goes to `progress` as reported (download
  // fractions first, then load fractions; neither rescaled nor made
  // monotonic). The future throws the loader's error; the next call then
  // starts a new loading.
  std::shared_future<Recognizer> prewarm(ProgressCallback progress = {});

  // Cancels a loading in flight and drops the loaded recognizer. A loading
  // that still completes after the cancellation stores its recognizer.
  void unload();
  // A recognizer is loaded.
  bool isLoaded() const;

  // The transcript of `samples` (possibly empty). `language` is a two-letter
  // code ("en") or "auto"; see languageHint. Voids a running draft before
  // anything else. No samples: "" at once, without loading. The future throws
  // the loader's errors, tessaro::ASRError and the decoder state's errors.
  std::future<std::string> transcribe(std::vector<float> samples, std::string language);

  // A live draft. Never fails: nothing when there are no samples (at once,
  // without loading or touching the draft flag), when loading or recognition
  // fails, or when a transcribe or cancelDraft came before the draft ended.
  std::future<std::optional<std::string>> draft(std::vector<float> samples, std::string language);

  // Makes the draft now running answer nothing. Returns at once.
  void cancelDraft();

  // The recognizer's language hint for a code: none for "auto" (exactly) and
  // for codes the speech package does not know.
  static std::optional<tessaro::Language> languageHint(std::string_view code);

private:
  explicit ParakeetEngine(Options options);

  // One recognition on `recognizer` with a fresh decoder state.
  static std::string decode(tessaro::AsrManager& recognizer, const std::vector<float>& samples,
                            const std::string& language);
  bool draftAborted() const;

  struct Loading;

  const Loader load_;
  const WorkQueue queue_;
  mutable std::mutex mutex_;
  Recognizer manager_;                // guarded by mutex_
  std::shared_ptr<Loading> loading_;  // guarded by mutex_
  bool draftAborted_ = false;         // guarded by mutex_
};

}  // namespace tolvane
