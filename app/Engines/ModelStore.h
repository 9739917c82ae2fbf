#pragma once
// Where every model file of the application lives, whether it is installed,
// how big its download is and where it comes from, and the downloads
// themselves with a progress fraction for the interface.
//
// The four Whisper files, the Parakeet model file, the voice-activity model
// that sizes Whisper's window and the clean-up model live in the models
// folder "<application support>/Tolvane Voice/models" (0700, files 0600).
// ParakeetEngine loads the Parakeet file from there.
//
// Downloads come from a model hub: its address is a setting (https, or http
// to this computer), defaultHubAddress unless changed. Nothing is sent to it
// but the GET of the file. A file is moved into place only when the answer
// is a success with the announced length and no web page, and the file is
// of the model's format (formatOf: its leading bytes, and at least half its
// known size); a failed download leaves no file under the model's name. A
// download that receives nothing for the idle limit (60 s) fails.
//
// A file in the models folder counts as installed only when it passes the
// same format check. One that fails is moved aside under
// "<file>.unusable-<time>" (kept for the user, never deleted) and logged, so
// that the next download fetches the model again.
//
// A download already running for a model is joined: the second caller gets
// the same future and its progress callback receives the same reports. Each
// caller may cancel its wait; the transfer ends (with
// ModelDownloadError::cancelled) once every caller waiting on it has
// cancelled.
//
// Made with std::make_shared: a Whisper download reaches the store again
// for the voice-activity model.
//
// Threads: every member may be called from any thread. download() and
// downloadCleanupModel() return at once; the transfer runs on the work queue.

#include "app/Engines/ModelFileFormat.h"
#include "app/Engines/ProgressCallback.h"
#include "app/Engines/WorkQueue.h"
#include "app/Models/TranscriptionModel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Cancellation.h"

namespace platform {
class Folders;
class HttpClient;
}  // namespace platform

namespace tolvane {

class ParakeetEngine;

class ModelStore : public std::enable_shared_from_this<ModelStore> {
public:
  static constexpr std::string_view cleanupModelFile = "qwen2.5-1.5b-instruct-q4_k_m.gguf";
  static constexpr std::string_view cleanupModelDisplayName = "Qwen2.5 1.5B Instruct cleanup LLM";
  static constexpr int cleanupApproxSizeMB = 1120;
  // Only a progress denominator for servers that announce no length.
  static constexpr std::int64_t cleanupExpectedBytes = 1174405120;

  // The public hub, and the repositories on it that publish the files.
  static constexpr std::string_view defaultHubAddress = "https://huggingface.co";
  static constexpr std::string_view whisperRepository = "ggerganov/whisper.cpp";
  static constexpr std::string_view cleanupRepository = "Qwen/Qwen2.5-1.5B-Instruct-GGUF";
  // The Parakeet TDT 0.6B v3 model in the ggml container of the parakeet
  // library. The download is the 8-bit file (ggml's q8_0: blocks of 32
  // weights with an f16 scale): half the 16-bit file's size, a faster
  // encoder, and the same transcripts.
  static constexpr std::string_view parakeetRepository = "ggml-org/parakeet-GGUF";
  static constexpr std::string_view parakeetModelFile = "ggml-parakeet-tdt-0.6b-v3-q8_0.bin";
  static constexpr std::int64_t parakeetKnownBytes = 668757119;
  // Every variant the store uses, the download first: a file of another
  // variant put in the models folder by hand (or by an earlier version,
  // which downloaded the 16-bit file) is used when the download is absent.
  static constexpr std::array<std::string_view, 3> parakeetModelFiles = {
      parakeetModelFile, "ggml-parakeet-tdt-0.6b-v3-f16.bin", "ggml-parakeet-tdt-0.6b-v3-q4_0.bin"};

  // whisper.cpp's voice-activity model (Silero), with which the Whisper
  // engine cuts its window to the speech and skips silence.
  static constexpr std::string_view voiceActivityModelFile = "ggml-silero-v5.1.2.bin";
  static constexpr std::string_view voiceActivityRepository = "ggml-org/whisper-vad";
  // Its layout is fixed by whisper.cpp's graph, so every copy has about
  // this size (885 KB).
  static constexpr std::int64_t voiceActivityKnownBytes = 885106;

  struct Options {
    // Application support is read from here; the process's XDG folders when absent.
    std::shared_ptr<const platform::Folders> folders;
    // The HTTP client of the downloads; when absent, a libcurl client with
    // the proxies of the environment ("https_proxy", "http_proxy").
    std::shared_ptr<platform::HttpClient> http;
    // The hub's base address (scheme, host, optional port; no trailing
    // slash needed); defaultHubAddress when empty.
    std::string hubAddress;
    // Loads the Parakeet model after its download; ParakeetEngine::shared()
    // when absent.
    std::shared_ptr<ParakeetEngine> parakeet;
    // Where downloads run; a detached thread per download when empty.
    WorkQueue queue;
    // A download that receives nothing for this long fails.
    std::chrono::duration<double> idleTimeout{60.0};
    // Formats that replace the built-in one of the files they name (tests
    // serve small generated models under the real names).
    std::map<std::string, ModelFileFormat, std::less<>> formats;
  };

  ModelStore();
  explicit ModelStore(Options options);
  ~ModelStore();
  ModelStore(const ModelStore&) = delete;
  ModelStore& operator=(const ModelStore&) = delete;

  // The process-wide store, made with the default options on first use.
  static std::shared_ptr<ModelStore> shared();

  // The models folder; created (0700, with its parents) when missing. A
  // failure to create it is ignored: the folder's users fail later.
  std::filesystem::path modelsDirectory() const;
  // The models folder below `folders`' application support, as a path only.
  static std::filesystem::path modelsDirectoryIn(const platform::Folders& folders);

  // The format every copy of `file` (a file name of the models folder) must
  // have; nothing for a file the store does not manage. One entry per file.
  static std::optional<ModelFileFormat> formatOf(std::string_view file);
  // The format this store checks `file` against: the options' replacement,
  // else formatOf.
  std::optional<ModelFileFormat> checkedFormatOf(std::string_view file) const;

  // The Whisper model's file in the models folder, whether or not it exists;
  // nothing for parakeetV3 (the routing rule of Transcriber).
  std::optional<std::filesystem::path> localURL(TranscriptionModel model) const;
  // parakeetV3: the file at parakeetModelURL starts with the ggml magic; a
  // Whisper model: the file at localURL exists and passes its format check
  // (a failing one is moved aside, see above).
  bool isInstalled(TranscriptionModel model) const;
  // hub + "/" + whisperRepository + "/resolve/main/" + the file; nothing for parakeetV3.
  std::optional<std::string> remoteURL(TranscriptionModel model) const;
  // The size shown next to each model, in MB.
  static int approxSizeMB(TranscriptionModel model);
  // The download's progress denominator when the server announces no
  // length: parakeetKnownBytes for parakeetV3, else approxSizeMB × 1048576.
  static std::int64_t expectedBytes(TranscriptionModel model);

  // Puts the model in place. An installed model reports 1.0 once and fetches
  // nothing. A Whisper file reports at most 0.995 (the last report is the
  // transfer's); the Parakeet file is fetched the same way and then loaded by
  // the Parakeet engine, which reports 1.0. A Whisper download also fetches
  // the voice-activity model when it is missing (the future is ready once
  // both have ended); that fetch failing is logged and leaves the Whisper
  // file installed. The future throws ModelDownloadError, and for Parakeet
  // the engine's ParakeetError.
  std::shared_future<void> download(TranscriptionModel model, ProgressCallback progress = {},
                                    const platform::CancellationToken& cancellation = {});

  // The Parakeet model file in the models folder: the first of
  // parakeetModelFiles there that starts with the ggml magic, else the
  // download's place (parakeetModelFile), whether or not it exists.
  std::filesystem::path parakeetModelURL() const;
  // hub + "/" + parakeetRepository + "/resolve/main/" + parakeetModelFile.
  std::string parakeetRemoteURL() const;
  // Fetches the Parakeet file alone (no loading), like a Whisper file; what
  // the engine's loader uses when the file is missing.
  std::shared_future<void> downloadParakeetFile(ProgressCallback progress = {});

  std::filesystem::path cleanupModelURL() const;
  bool isCleanupInstalled() const;
  // hub + "/" + cleanupRepository + "/resolve/main/" + cleanupModelFile.
  std::string cleanupRemoteURL() const;
  // Like download() for the clean-up model file.
  std::shared_future<void> downloadCleanupModel(ProgressCallback progress = {},
                                                const platform::CancellationToken& cancellation = {});

  std::filesystem::path voiceActivityModelURL() const;
  // The file exists and passes its format check (a failing one is moved aside).
  bool isVoiceActivityInstalled() const;
  // hub + "/" + voiceActivityRepository + "/resolve/main/" + voiceActivityModelFile.
  std::string voiceActivityRemoteURL() const;
  // Like download() for the voice-activity model file.
  std::shared_future<void> downloadVoiceActivityModel(ProgressCallback progress = {},
                                                      const platform::CancellationToken& cancellation = {});

  // Copies every "*.bin" file of `folder` into the models folder where no
  // file of that name exists yet. Never fails: an unreadable folder or a
  // failed copy is skipped.
  void importIfMissing(const std::filesystem::path& folder) const;

  // The hub address in use, and the setting's setter. Throws
  // ModelDownloadError::invalidAddress (keeping the old address) for an
  // address that is not https, or http to this computer.
  std::string hubAddress() const;
  void setHubAddress(std::string address);

private:
  // Whether the file named `file` in the models folder is usable; moves it
  // aside when it exists and is not, unless a download of it runs.
  bool isFileInstalled(std::string_view file) const;

  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tolvane
