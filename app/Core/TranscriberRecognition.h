#pragma once
// Recognition for the coordinator served by the Transcriber: each answer of
// its futures is handed back on the main loop, and a failed transcription
// arrives as the engine error's description.

#include "app/Core/RecognitionService.h"
#include "app/Engines/Transcriber.h"
#include "platform/core/MainLoop.h"

#include <memory>

namespace tolvane {

class TranscriberRecognition final : public RecognitionService {
public:
  // `loop` outlives every answer.
  TranscriberRecognition(std::shared_ptr<Transcriber> transcriber, platform::MainLoop& loop)
      : transcriber_(std::move(transcriber)), loop_(loop) {}

  void prewarm(TranscriptionModel model, bool useGPU, std::function<void()> done) override;
  void transcribe(std::vector<float> samples, TranscriptionModel model, bool useGPU, std::string language,
                  std::string vocabulary, std::function<void(TranscriptOutcome)> done) override;
  void draft(std::vector<float> samples, TranscriptionModel model, bool useGPU, std::string language,
             std::string vocabulary, std::function<void(std::optional<std::string>)> done) override;
  void cancelDraft() override { transcriber_->cancelDraft(); }
  std::optional<TranscriptionModel> draftModelToInstall(TranscriptionModel model) const override {
    return Transcriber::draftModelToInstall(model);
  }

private:
  std::shared_ptr<Transcriber> transcriber_;
  platform::MainLoop& loop_;
};

}  // namespace tolvane
