// The sliding-window session: one model load shared by the streams of every
// source, at most one stream and one streaming recognizer per source, and
// cleanup back to empty.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrSession.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace tessaro;

namespace {

// A streaming recognizer that counts its loads and resets, and can refuse either.
class FakeEngine : public StreamingAsrManager {
public:
  // Each flag makes the matching call throw after it has been counted, so tests see the attempt
  // even when it fails.
  FakeEngine(bool failLoad, bool failReset) : failLoad_(failLoad), failReset_(failReset) {}
  std::string displayName() const override { return "Fake Streaming"; }
  void loadModels() override {
    ++loads;
    if (failLoad_) throw std::runtime_error("no models");
  }
  void appendAudio(const AudioPCMBuffer&) override {}
  void processBufferedAudio() override {}
  std::string finish() override { return {}; }
  void reset() override {
    ++resets;
    if (failReset_) throw std::runtime_error("reset refused");
  }
  void cleanup() noexcept override {}
  void setPartialTranscriptCallback(PartialTranscriptCallback) override {}
  std::string getPartialTranscript() const override { return {}; }
  std::atomic<int> loads{0};
  std::atomic<int> resets{0};

private:
  bool failLoad_;
  bool failReset_;
};

// Builds fake engines and records the presets asked for.
struct FakeFactory {
  bool failLoad = false;
  bool failReset = false;
  // Shared, so that every copy of the factory, including the one captured by value in the lambda,
  // appends to the same list.
  std::shared_ptr<std::vector<StreamingModelVariant>> asked = std::make_shared<std::vector<StreamingModelVariant>>();

  SlidingWindowAsrSession::EngineFactory factory() const {
    // Captures a copy of the flags at the moment factory() is called; later changes to the struct
    // do not reach it.
    return [*this](StreamingModelVariant variant) -> std::unique_ptr<StreamingAsrManager> {
      asked->push_back(variant);
      return std::make_unique<FakeEngine>(failLoad, failReset);
    };
  }
};

class SlidingWindowAsrSessionTests : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  bool logged(platform::LogLevel level, const std::string& text) const {
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message == text) return true;
    return false;
  }

  SlidingWindowAsrSession::ModelLoader countingLoader() {
    // Counts each model load the session requests and returns the scripted models, so tests can
    // check that loading happens once.
    return [this]() -> std::optional<AsrModels> {
      ++loads;
      return set.models;
    };
  }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  test::ScriptedSlidingWindowModels set = test::scriptedSlidingWindowModels("session");
  std::atomic<int> loads{0};
};

TEST_F(SlidingWindowAsrSessionTests, TwoSourcesShareOneModelLoadAndASecondRequestGetsTheFirstStream) {
  SlidingWindowAsrSession session(countingLoader());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Created new SlidingWindowAsrSession"));
  // Two sources with different presets each get their own manager over a single load.
  auto microphone = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  auto system = session.createStream(AudioSource::system, SlidingWindowAsrConfig::streaming());
  EXPECT_NE(microphone, system);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(system->source(), AudioSource::system);

  // A second request for the same source returns the existing manager and ignores the new config,
  // so the chunk stays 11 s.
  auto again = session.createStream(AudioSource::microphone, test::frameAlignedConfig());
  EXPECT_EQ(again, microphone);
  EXPECT_EQ(again->config().chunkSeconds, 11.0);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Stream already exists for source: microphone. Returning existing stream."));
  // loadModels does nothing once models are present.
  session.loadModels();
  EXPECT_TRUE(logged(platform::LogLevel::info, "Models already loaded, skipping initialization"));
  EXPECT_EQ(session.activeStreams().size(), 2u);

  // A stream of the session recognizes on its own.
  system->streamAudio(test::pcmBuffer(test::lettersAt(5, {{10, 'c'}})));
  EXPECT_EQ(system->finish(), "c");
}

TEST_F(SlidingWindowAsrSessionTests, AFailingStreamIsNotRegisteredAndTheModelsStay) {
  SlidingWindowAsrSession session(countingLoader());
  SlidingWindowAsrConfig tooLong;
  tooLong.chunkSeconds = 12;
  // The 16 s window fails validation, and the failed creation leaves nothing registered.
  EXPECT_THROW(session.createStream(AudioSource::microphone, tooLong), SlidingWindowAsrError);
  EXPECT_TRUE(session.activeStreams().empty());
  EXPECT_EQ(session.getStream(AudioSource::microphone), nullptr);
  session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  // The loader ran only once across the refused and the accepted creation, so the models outlive a
  // refused stream.
  EXPECT_EQ(loads, 1);

  // A loader that returns nullopt gives modelsNotLoaded. One that throws lets its own exception
  // through and registers nothing.
  SlidingWindowAsrSession empty([]() -> std::optional<AsrModels> { return std::nullopt; });
  try {
    empty.createStream(AudioSource::system, SlidingWindowAsrConfig::defaultConfig());
    FAIL() << "a stream without models";
  } catch (const SlidingWindowAsrError& error) {
    EXPECT_EQ(error.kind(), SlidingWindowAsrError::Kind::modelsNotLoaded);
  }
  SlidingWindowAsrSession broken([]() -> std::optional<AsrModels> { throw std::runtime_error("download failed"); });
  EXPECT_THROW(broken.createStream(AudioSource::system, SlidingWindowAsrConfig::defaultConfig()), std::runtime_error);
  EXPECT_TRUE(broken.activeStreams().empty());
}

TEST_F(SlidingWindowAsrSessionTests, RemovingForgetsWithoutStoppingAndLogsOnlyWhatItRemoved) {
  SlidingWindowAsrSession session(countingLoader());
  // Removing a source that has no stream logs nothing.
  session.removeStream(AudioSource::system);
  EXPECT_FALSE(log->contains("Removed stream"));
  auto stream = session.createStream(AudioSource::system, SlidingWindowAsrConfig::defaultConfig());
  session.removeStream(AudioSource::system);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Removed stream for source: system"));
  EXPECT_EQ(session.getStream(AudioSource::system), nullptr);
  stream->streamAudio(test::pcmBuffer(test::lettersAt(5, {{10, 'c'}})));
  EXPECT_EQ(stream->finish(), "c");  // still running: the caller owns it now
}

TEST_F(SlidingWindowAsrSessionTests, EnginesArePerSourceAndFailedLoadsAreNotRegistered) {
  FakeFactory fakes;
  SlidingWindowAsrSession session(countingLoader(), fakes.factory());
  // Creating an engine loads it. The counter read here is the engine's own, not the session
  // loader's.
  auto engine = session.createEngine(StreamingModelVariant::nemotron560ms, AudioSource::microphone);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Creating Nemotron 0.6B (560ms) engine for source: microphone"));
  EXPECT_EQ(std::static_pointer_cast<FakeEngine>(engine)->loads, 1);
  // The same source with a different variant returns the existing engine and does not ask the
  // factory again.
  EXPECT_EQ(session.createEngine(StreamingModelVariant::parakeetEou160ms, AudioSource::microphone), engine);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Engine already exists for source: microphone. Returning existing engine."));
  EXPECT_EQ(*fakes.asked, std::vector<StreamingModelVariant>{StreamingModelVariant::nemotron560ms});

  // Aggregate initialization sets only failLoad, so the engine's load throws and the session does
  // not keep the engine.
  FakeFactory failing{true};
  SlidingWindowAsrSession refusing(countingLoader(), failing.factory());
  EXPECT_THROW(refusing.createEngine(StreamingModelVariant::parakeetUnified320ms, AudioSource::system),
               std::runtime_error);
  EXPECT_EQ(refusing.getEngine(AudioSource::system), nullptr);
  EXPECT_EQ(loads, 0);  // engines load their own models
}

TEST_F(SlidingWindowAsrSessionTests, TheDefaultFactoryBuildsThePresetsRecognizer) {
  // Built unloaded: createEngine loads them.
  auto built = SlidingWindowAsrSession::defaultEngineFactory()(StreamingModelVariant::parakeetUnified2080ms);
  EXPECT_EQ(built->displayName(), "Parakeet Unified 0.6B (2080ms)");
  // The offline preset also comes from the default factory, under its own name.
  EXPECT_EQ(SlidingWindowAsrSession::defaultEngineFactory()(StreamingModelVariant::parakeetUnifiedOffline15s)
                ->displayName(),
            "Parakeet Unified 0.6B (offline 15s batch)");
}

TEST_F(SlidingWindowAsrSessionTests, CleanupCancelsStreamsResetsEnginesAndLoadsAgainOnDemand) {
  // Engines whose reset throws: cleanup must still finish, forget the engine and log the reset.
  FakeFactory refusingReset{false, true};
  SlidingWindowAsrSession session(countingLoader(), refusingReset.factory());
  auto stream = session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  auto updates = stream->transcriptionUpdates();
  auto engine = std::static_pointer_cast<FakeEngine>(
      session.createEngine(StreamingModelVariant::parakeetEou320ms, AudioSource::system));
  session.cleanup();
  EXPECT_EQ(updates.next(), std::nullopt);  // the stream was cancelled
  // The throwing reset was attempted exactly once.
  EXPECT_EQ(engine->resets, 1);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Cancelled stream for source: microphone"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Reset engine for source: system"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "SlidingWindowAsrSession cleanup complete"));
  EXPECT_TRUE(session.activeStreams().empty());
  // Neither source keeps an engine; the microphone never had one.
  EXPECT_EQ(session.getEngine(AudioSource::system), nullptr);
  EXPECT_EQ(session.getEngine(AudioSource::microphone), nullptr);

  // Cleanup also drops the models, so the next stream loads them again and the loader count
  // reaches 2.
  session.createStream(AudioSource::microphone, SlidingWindowAsrConfig::defaultConfig());
  EXPECT_EQ(loads, 2);
}

TEST_F(SlidingWindowAsrSessionTests, ConcurrentCreationsForOneSourceYieldOneManager) {
  SlidingWindowAsrSession session(countingLoader());
  // Six threads race to create the microphone stream. All must get the same manager, and the
  // loader must run once.
  constexpr int callers = 6;
  std::vector<std::shared_ptr<SlidingWindowAsrManager>> got(callers);
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&, i] { got[i] = session.createStream(AudioSource::microphone, {}); });
  for (auto& thread : threads) thread.join();
  for (const auto& manager : got) EXPECT_EQ(manager, got[0]);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(session.activeStreams().size(), 1u);
  // Cancels the shared stream before the session goes away.
  session.cleanup();
}

}  // namespace
