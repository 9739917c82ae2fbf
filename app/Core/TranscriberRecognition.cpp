/*
 * Forwards prewarm, transcribe and draft to the Transcriber and, through whenReady on loop_, hands
 * each future's result to the caller's callback. The three report failure differently: prewarm
 * never reads its future, transcribe puts the exception's text into TranscriptOutcome::error, and
 * draft discards any exception and passes an empty optional.
 */
#include "app/Core/TranscriberRecognition.h"

#include "app/Core/MainLoopFuture.h"

#include <exception>

namespace tolvane {

void TranscriberRecognition::prewarm(TranscriptionModel model, bool useGPU, std::function<void()> done) {
  whenReady<std::future<void>>(loop_, transcriber_->prewarm(model, useGPU),
                               [done = std::move(done)](std::future<void>&) {
                                 // done may be empty and is checked here, whereas transcribe and
                                 // draft call theirs without a check.
                                 if (done) done();
                               });
}

void TranscriberRecognition::transcribe(std::vector<float> samples, TranscriptionModel model, bool useGPU,
                                        std::string language, std::string vocabulary,
                                        std::function<void(TranscriptOutcome)> done) {
  whenReady<std::future<std::string>>(
      loop_, transcriber_->transcribe(std::move(samples), model, useGPU, std::move(language), std::move(vocabulary)),
      [done = std::move(done)](std::future<std::string>& result) {
        TranscriptOutcome outcome;
        try {
          // get() rethrows the engine's exception; a std::exception gives its what() text, and any
          // other exception gives the fixed sentence.
          outcome.text = result.get();
        } catch (const std::exception& error) {
          outcome.error = error.what();
        } catch (...) {
          outcome.error = "Transcription failed.";
        }
        done(std::move(outcome));
      });
}

void TranscriberRecognition::draft(std::vector<float> samples, TranscriptionModel model, bool useGPU,
                                   std::string language, std::string vocabulary,
                                   std::function<void(std::optional<std::string>)> done) {
  whenReady<std::future<std::optional<std::string>>>(
      loop_, transcriber_->draft(std::move(samples), model, useGPU, std::move(language), std::move(vocabulary)),
      [done = std::move(done)](std::future<std::optional<std::string>>& result) {
        std::optional<std::string> text;
        try {
          text = result.get();
        } catch (...) {
          // A draft never fails: nothing to show.
        }
        done(std::move(text));
      });
}

}  // namespace tolvane
