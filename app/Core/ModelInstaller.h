#pragma once
// What the coordinator asks of the model store: whether the recognition,
// voice-activity and clean-up models are on disk, their sizes and names for
// the setup texts, and their downloads with a progress fraction. The
// application serves it with the ModelStore; tests serve it with a scripted
// double.
//
// A download ends with a failure soon after its `cancellation` is cancelled
// (unless another caller of the store still waits for the same file).
//
// Main thread only. Progress and completions run on the main loop after the
// call has returned; the completion runs exactly once.

#include "app/Models/TranscriptionModel.h"
#include "platform/core/Cancellation.h"

#include <functional>
#include <optional>
#include <string>

namespace tolvane {

class ModelInstaller {
public:
  using Progress = std::function<void(double fraction)>;
  // Nothing on success, else the error's user-facing description.
  using Completion = std::function<void(std::optional<std::string> failure)>;

  virtual ~ModelInstaller() = default;

  virtual bool isInstalled(TranscriptionModel model) = 0;
  virtual int approxSizeMB(TranscriptionModel model) const = 0;
  virtual void download(TranscriptionModel model, Progress progress, Completion done,
                        const platform::CancellationToken& cancellation) = 0;

  virtual bool isCleanupInstalled() = 0;
  virtual int cleanupApproxSizeMB() const = 0;
  virtual std::string cleanupModelFile() const = 0;
  virtual std::string cleanupModelDisplayName() const = 0;
  virtual void downloadCleanupModel(Progress progress, Completion done,
                                    const platform::CancellationToken& cancellation) = 0;

  // The voice-activity model, with which Whisper models cut their window to
  // the speech; it has no setup texts of its own (well under a megabyte).
  virtual bool isVoiceActivityInstalled() = 0;
  virtual void downloadVoiceActivityModel(Completion done, const platform::CancellationToken& cancellation) = 0;
};

}  // namespace tolvane
