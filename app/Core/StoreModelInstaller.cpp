/*
 * Adapts the ModelStore's three downloads to the installer interface. Each public call wraps the
 * caller's Progress in a ProgressCallback bound to loop_, starts the store's download and passes
 * the returned shared_future to deliver. deliver waits on that future through whenReady and gives
 * the Completion an optional message: empty on success, a description of the error on failure.
 */
#include "app/Core/StoreModelInstaller.h"

#include "app/Core/MainLoopFuture.h"

#include <exception>

namespace tolvane {

void StoreModelInstaller::deliver(std::shared_future<void> download, Completion done) {
  whenReady<std::shared_future<void>>(loop_, std::move(download),
                                      [done = std::move(done)](std::shared_future<void>& result) {
                                        std::optional<std::string> failure;
                                        try {
                                          // get() rethrows whatever the download stored, so the
                                          // catch clauses below are where a failure becomes text;
                                          // an exception not derived from std::exception gets the
                                          // fixed sentence.
                                          result.get();
                                        } catch (const std::exception& error) {
                                          failure = error.what();
                                        } catch (...) {
                                          failure = "The download failed.";
                                        }
                                        done(std::move(failure));
                                      });
}

void StoreModelInstaller::download(TranscriptionModel model, Progress progress, Completion done,
                                   const platform::CancellationToken& cancellation) {
  deliver(store_->download(model, ProgressCallback(loop_, std::move(progress)), cancellation), std::move(done));
}

void StoreModelInstaller::downloadCleanupModel(Progress progress, Completion done,
                                               const platform::CancellationToken& cancellation) {
  deliver(store_->downloadCleanupModel(ProgressCallback(loop_, std::move(progress)), cancellation), std::move(done));
}

void StoreModelInstaller::downloadVoiceActivityModel(Completion done, const platform::CancellationToken& cancellation) {
  // An empty callback is passed as the progress argument, since this call has no Progress to
  // report to.
  deliver(store_->downloadVoiceActivityModel({}, cancellation), std::move(done));
}

}  // namespace tolvane
