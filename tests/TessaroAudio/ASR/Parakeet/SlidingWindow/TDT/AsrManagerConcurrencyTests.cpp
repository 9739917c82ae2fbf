// One manager serving several transcriptions at once while its model set is
// replaced and released: each pass runs on one consistent set, outside the
// manager's lock.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessaro;

namespace {

std::vector<float> helloRecording() {
  std::vector<int64_t> frames(8, 0);
  frames[2] = 5;
  frames[4] = 6;
  return test::tokenRecording(frames);
}

TEST(AsrManagerConcurrencyTests, ConcurrentPassesWhileTheSetIsReplacedAndReleased) {
  test::ParakeetScriptOptions options;
  options.recordPreprocessorInputs = false;
  const auto scripts = test::registerScriptedParakeet("asr-concurrency", options);
  const AsrModels set = test::makeScriptedAsrModels(scripts, AsrModelVersion::v3, {{5, "\u2581Hel"}, {6, "lo"}});
  AsrManager manager(ASRConfig::defaultConfig(), set);
  const auto recording = helloRecording();

  constexpr int workers = 4;
  constexpr int passes = 6;
  std::atomic<int> recognized{0};
  std::atomic<int> refused{0};
  std::atomic<bool> stop{false};
  std::thread installer([&] {
    while (!stop) {
      manager.cleanup();
      manager.loadModels(set);
    }
  });
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (int i = 0; i < passes; ++i) {
        TdtDecoderState state(2);
        try {
          const auto result =
              manager.transcribeSinglePass(recording, state, std::nullopt, std::chrono::steady_clock::now());
          if (result.text == "Hello") ++recognized;
        } catch (const ASRError& error) {
          // The set was released at that moment: refused, never half-run.
          if (error.kind() == ASRError::Kind::notInitialized) ++refused;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  stop = true;
  installer.join();
  EXPECT_EQ(recognized + refused, workers * passes);
  EXPECT_TRUE(manager.isAvailable());

  // With the set left installed, every concurrent pass recognizes.
  recognized = 0;
  threads.clear();
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      TdtDecoderState state(2);
      if (manager.transcribeSinglePass(recording, state, std::nullopt, std::chrono::steady_clock::now()).text ==
          "Hello")
        ++recognized;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(recognized, workers);
}

}  // namespace
