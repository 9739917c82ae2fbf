#pragma once
// The models the coordinator needs, served by the ModelStore: its downloads'
// reports and outcomes are handed back on the main loop, and a failed
// download arrives as its error's description.

#include "app/Core/ModelInstaller.h"
#include "app/Engines/ModelStore.h"
#include "platform/core/MainLoop.h"

#include <memory>

namespace tolvane {

class StoreModelInstaller final : public ModelInstaller {
public:
  // `loop` outlives every report.
  StoreModelInstaller(std::shared_ptr<ModelStore> store, platform::MainLoop& loop)
      : store_(std::move(store)), loop_(loop) {}

  bool isInstalled(TranscriptionModel model) override { return store_->isInstalled(model); }
  int approxSizeMB(TranscriptionModel model) const override { return ModelStore::approxSizeMB(model); }
  void download(TranscriptionModel model, Progress progress, Completion done,
                const platform::CancellationToken& cancellation) override;

  bool isCleanupInstalled() override { return store_->isCleanupInstalled(); }
  int cleanupApproxSizeMB() const override { return ModelStore::cleanupApproxSizeMB; }
  std::string cleanupModelFile() const override { return std::string(ModelStore::cleanupModelFile); }
  std::string cleanupModelDisplayName() const override { return std::string(ModelStore::cleanupModelDisplayName); }
  void downloadCleanupModel(Progress progress, Completion done,
                            const platform::CancellationToken& cancellation) override;

  bool isVoiceActivityInstalled() override { return store_->isVoiceActivityInstalled(); }
  void downloadVoiceActivityModel(Completion done, const platform::CancellationToken& cancellation) override;

private:
  void deliver(std::shared_future<void> download, Completion done);

  std::shared_ptr<ModelStore> store_;
  platform::MainLoop& loop_;
};

}  // namespace tolvane
