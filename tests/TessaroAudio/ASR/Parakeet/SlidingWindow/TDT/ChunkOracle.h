#pragma once
// An oracle for the long-audio path: synthetic audio in which every 80 ms
// frame of speech carries the number of its token in the recording (a
// constant level of 0.5 + (n + 1) ÷ 100,000; silence is 0), and a recognizer whose
// scripted encoder reads those numbers back and whose scripted joint emits
// token n's id when the previous token (or nothing, at a window start) was fed
// last, decoded by the real duration decoder. Whatever chunking, merging and
// repair do, the expected transcript is known exactly: the ids at their frames.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrTokenProcessing.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "platform/core/Environment.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedTdtModels.h"
#include "tests/support/TimeLimit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr int64_t kOracleHidden = 4;
inline constexpr int64_t kFrame = 1280;
// Speech frame of token n: kSpeechLevel + (n + 1) × kLevelPerToken, loud
// enough to count as speech for every energy rule and nearly as loud as voice
// without a token (kSpeechLevel), so that no point inside speech looks quiet.
inline constexpr float kSpeechLevel = 0.5f;
inline constexpr float kLevelPerToken = 1.0f / 100000.0f;

// Ids 100…199 start a word ("▁w<id>"), 200…299 continue one ("c<id>"),
// 300 is ".", 301 ",". 400/401 are "▁the"/"▁The" for the case rules.
inline TokenVocabulary oracleVocabulary() {
  TokenVocabulary vocabulary;
  for (int id = 100; id < 200; ++id) vocabulary[id] = "\xE2\x96\x81w" + std::to_string(id);
  for (int id = 200; id < 300; ++id) vocabulary[id] = "c" + std::to_string(id);
  vocabulary[300] = ".";
  vocabulary[301] = ",";
  vocabulary[400] = "\xE2\x96\x81the";
  vocabulary[401] = "\xE2\x96\x81The";
  return vocabulary;
}

struct OracleSpeech {
  std::vector<float> samples;
  ChunkTranscript expected;  // id and frame of every token; confidence 0.9, duration 1
};

// A recording of `frames` frames holding `tokens` (ascending frames, one
// token a frame) and, at `voicedFrames`, voice that carries no token (token
// number 0); silent elsewhere.
inline OracleSpeech oracleSpeechOf(int64_t frames, const ChunkTranscript& tokens,
                                   const std::vector<int64_t>& voicedFrames = {}) {
  OracleSpeech speech;
  speech.samples.assign(static_cast<std::size_t>(frames * kFrame), 0.0f);
  for (int64_t f : voicedFrames)
    std::fill_n(speech.samples.begin() + static_cast<std::ptrdiff_t>(f * kFrame), kFrame, kSpeechLevel);
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    std::fill_n(speech.samples.begin() + static_cast<std::ptrdiff_t>(tokens[n].timestamp * kFrame), kFrame,
                kSpeechLevel + static_cast<float>(n + 1) * kLevelPerToken);
    speech.expected.push_back({tokens[n].token, tokens[n].timestamp, 0.9f, 1});
  }
  return speech;
}

// Words of one to three tokens, one frame each, one or two voiced frames
// between words and a silent pause of 6–14 frames after every few words; the
// recording ends after `seconds` (plus trailing silence of `tailFrames`). No
// id equals either of the two before it, so the joint's rule (emit after the
// previous token) never matches a token already emitted.
// Without `pauses` the speech runs on with no silence at all.
inline OracleSpeech makeOracleSpeech(double seconds, uint32_t seed, int64_t tailFrames = 0, bool pauses = true) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const auto speechFrames = static_cast<int64_t>(seconds / 0.08);
  ChunkTranscript tokens;
  int64_t frame = 0;
  auto token = [&](int low, int high) {
    int id = pick(low, high);
    auto recent = [&](int candidate) {
      const std::size_t n = tokens.size();
      return (n >= 1 && tokens[n - 1].token == candidate) || (n >= 2 && tokens[n - 2].token == candidate);
    };
    while (recent(id) && low != high) id = pick(low, high);
    if (recent(id)) id = 301;  // a second punctuation piece
    if (frame < speechFrames) tokens.push_back({id, frame, 0.9f, 1});
    ++frame;
  };
  std::vector<int64_t> voiced;  // the short breaks between words sound like speech
  int wordsUntilPause = pick(3, 6);
  while (frame < speechFrames) {
    token(100, 199);
    for (int c = pick(0, 2); c > 0; --c) token(200, 299);
    if (pick(0, 9) == 0) token(300, 300);
    for (int b = pick(1, 2); b > 0; --b)
      if (frame < speechFrames) voiced.push_back(frame++);
    if (--wordsUntilPause == 0 && pauses) {
      frame += pick(6, 14);
      wordsUntilPause = pick(3, 6);
    }
  }
  return oracleSpeechOf(speechFrames + tailFrames, tokens, voiced);
}

inline std::vector<int64_t> ids(const ChunkTranscript& tokens) {
  std::vector<int64_t> out;
  for (const ChunkToken& token : tokens) out.push_back(token.token);
  return out;
}

struct OracleModels {
  std::shared_ptr<platform::ml::Model> encoder;
  std::shared_ptr<platform::ml::ScriptHandle> encoderScript;
  ScriptedTdtModels tdt;
};

// The encoder reads "audio_signal" [1, n] and answers "encoder" [1, hidden,
// ceil(n / 1280)] with each frame's level turned back into its token number
// (+1) in element 0; it sleeps `delay` per prediction. The joint knows the
// tokens of `speech`.
inline OracleModels makeOracleModels(const std::string& prefix, const OracleSpeech& speech,
                                     std::chrono::microseconds delay = {},
                                     std::optional<int64_t> failOnPrediction = std::nullopt) {
  namespace ml = platform::ml;
  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.delay = delay;
  encoder.failOnPrediction = failOnPrediction;
  encoder.description = detail::anyShapes({{"audio_signal", ml::DataType::float32}}, {{"encoder", ml::DataType::float32}});
  encoder.predict = [](const ml::ScriptedCall& call) {
    const ml::MultiArray audio = call.input("audio_signal");
    const int64_t count = audio.shape().back();
    const int64_t frames = (count + kFrame - 1) / kFrame;
    const float* samples = audio.data<float>();
    ml::MultiArray output({1, kOracleHidden, frames}, ml::DataType::float32);
    for (int64_t f = 0; f < frames; ++f) {
      const float level = samples[f * kFrame];
      output.setValue({0, 0, f}, static_cast<double>(std::lround((level - kSpeechLevel) / kLevelPerToken)));
    }
    return ml::DictionaryFeatureProvider{{"encoder", output}};
  };
  // Token n is emitted at a window start (nothing fed yet) or after token
  // n − 1; anything else is blank, as for a trained joint that remembers what
  // it said, so the end-of-audio flush repeats nothing.
  auto script = std::make_shared<TdtScript>();
  for (std::size_t n = 0; n < speech.expected.size(); ++n) {
    const auto code = static_cast<int64_t>(n + 1);
    script->at(code, JointAnswer{script->blankId, 1});
    script->at(code, JointAnswer{speech.expected[n].token, 1}, script->blankId);
    if (n > 0) script->at(code, JointAnswer{speech.expected[n].token, 1}, speech.expected[n - 1].token);
  }

  OracleModels models;
  models.encoderScript = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));
  models.encoder = ml::ScriptedModels::makeModel(prefix + "-encoder");
  models.tdt = makeScriptedTdtModels(prefix, script);
  return models;
}

// One worker: its own decoder over the shared models. `dropEdgeFrames`
// makes it lose the tokens of that many frames at the start of every window
// that does not start the recording, as a real model tends to hear too
// little of a word cut by a window edge; with more than the overlap lost, no
// chunk hears the end of each overlap and the seam repair must bring it back.
struct OracleCounters {
  // When above 0, every window waits (up to 10 s) until this many windows
  // are in flight at once; metRendezvous tells whether they ever were.
  int rendezvous = 0;
  std::atomic<bool> metRendezvous{false};
  std::mutex mutex;
  std::condition_variable changed;

  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};    // most windows in flight at once over every worker
  std::atomic<int64_t> windows{0};  // windows decoded
  std::atomic<bool> overlapOnOneWorker{false};
};

class OracleWorker : public ChunkWorker {
public:
  OracleWorker(std::shared_ptr<const OracleModels> models, ASRConfig config, int64_t totalFrames,
               int64_t dropEdgeFrames, std::shared_ptr<OracleCounters> counters)
      : models_(std::move(models)), config_(std::move(config)), decoder_(AppLogger("TDT"), config_),
        totalFrames_(totalFrames), dropEdgeFrames_(dropEdgeFrames), counters_(std::move(counters)) {}

  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> padded,
                                                     const ChunkInferenceRequest& request, TdtDecoderState& state,
                                                     const platform::CancellationToken& cancellation) override {
    namespace ml = platform::ml;
    cancellation.throwIfCancelled();
    if (busy_.exchange(true)) counters_->overlapOnOneWorker = true;
    const int active = ++counters_->active;
    int seen = counters_->maxActive.load();
    while (active > seen && !counters_->maxActive.compare_exchange_weak(seen, active)) {
    }
    counters_->windows.fetch_add(1);
    if (counters_->rendezvous > 0) {
      std::unique_lock lock(counters_->mutex);
      counters_->changed.notify_all();
      if (counters_->changed.wait_for(lock, tolvane::test::timeLimit(std::chrono::seconds(10)),
                                      [&] { return counters_->active.load() >= counters_->rendezvous; }))
        counters_->metRendezvous = true;
      counters_->changed.notify_all();
    }
    struct Leave {
      OracleWorker& worker;
      ~Leave() {
        --worker.counters_->active;
        worker.busy_ = false;
      }
    } leave{*this};

    std::vector<float> copy(padded.begin(), padded.end());
    const ml::MultiArray audio = ml::MultiArray::fromFloats({1, static_cast<int64_t>(copy.size())}, copy);
    const auto out = models_->encoder->prediction(ml::DictionaryFeatureProvider{{"audio_signal", audio}});
    ml::MultiArray encoderOutput = *out.featureValue("encoder")->multiArray();
    const int64_t frames = encoderOutput.shape().back();

    TdtDecodeWindow window(encoderOutput, frames, request.actualAudioFrames);
    window.contextFrameAdjustment = request.contextFrameAdjustment;
    window.isLastChunk = request.isLastChunk;
    window.globalFrameOffset = request.globalFrameOffset;
    window.language = request.language;
    window.emitTokensAfterGlobalFrame = request.emitTokensAfterGlobalFrame;
    window.initialTimeIndexOverride = request.initialTimeIndexOverride;
    ChunkInferenceResult result{decoder_.decodeWithTimings(window, *models_->tdt.decoder, *models_->tdt.joint, state,
                                                           cancellation),
                                frames};
    if (dropEdgeFrames_ > 0) dropEdges(result.hypothesis, request);
    return result;
  }

private:
  void dropEdges(TdtHypothesis& h, const ChunkInferenceRequest& request) const {
    const int64_t first = request.globalFrameOffset;
    TdtHypothesis kept = h;
    kept.ySequence.clear();
    kept.timestamps.clear();
    kept.tokenDurations.clear();
    kept.tokenConfidences.clear();
    for (std::size_t i = 0; i < h.ySequence.size(); ++i) {
      const int64_t t = h.timestamps[i];
      if (first > 0 && t < first + dropEdgeFrames_) continue;
      kept.ySequence.push_back(h.ySequence[i]);
      kept.timestamps.push_back(t);
      kept.tokenDurations.push_back(h.tokenDurations.size() == h.ySequence.size() ? h.tokenDurations[i] : 0);
      kept.tokenConfidences.push_back(h.tokenConfidences[i]);
    }
    h = kept;
  }

  std::shared_ptr<const OracleModels> models_;
  ASRConfig config_;
  TdtDecoderV3 decoder_;
  int64_t totalFrames_;
  int64_t dropEdgeFrames_;
  std::shared_ptr<OracleCounters> counters_;
  std::atomic<bool> busy_{false};
};

class OracleRecognizer : public ChunkRecognizer {
public:
  // Declared first: the workers are built with it.
  const std::shared_ptr<OracleCounters> counters = std::make_shared<OracleCounters>();

  OracleRecognizer(std::shared_ptr<const OracleModels> models, ASRConfig config, ModelFacts facts,
                   int64_t totalSamples, int64_t dropEdgeFrames = 0)
      : models_(std::move(models)), config_(std::move(config)), facts_(facts),
        totalFrames_((totalSamples + kFrame - 1) / kFrame), dropEdgeFrames_(dropEdgeFrames),
        self_(models_, config_, totalFrames_, dropEdgeFrames, counters), vocabulary_(oracleVocabulary()) {}

  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> padded,
                                                     const ChunkInferenceRequest& request, TdtDecoderState& state,
                                                     const platform::CancellationToken& cancellation) override {
    return self_.executeMLInferenceWithTimings(padded, request, state, cancellation);
  }

  const ASRConfig& config() const override { return config_; }
  ModelFacts modelFacts() const override { return facts_; }
  const TokenVocabulary& vocabulary() const override { return vocabulary_; }

  std::vector<std::shared_ptr<ChunkWorker>> makeAdditionalWorkers(int64_t count) override {
    std::vector<std::shared_ptr<ChunkWorker>> workers;
    if (!facts_.loaded) return workers;
    for (int64_t i = 1; i < count; ++i) {
      auto worker = std::make_shared<OracleWorker>(models_, config_, totalFrames_, dropEdgeFrames_, counters);
      std::lock_guard lock(mutex_);
      made_.push_back(worker);
      workers.push_back(worker);
    }
    return workers;
  }

  std::string convertTokensToText(std::span<const int64_t> tokenIds) const override {
    std::string text;
    for (int64_t id : tokenIds)
      if (auto found = vocabulary_.find(static_cast<int>(id)); found != vocabulary_.end()) text += found->second;
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, "\xE2\x96\x81") == 0) {
        spaced += ' ';
        i += 2;
      } else {
        spaced += text[i];
      }
    }
    const auto first = spaced.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : spaced.substr(first);
  }
  std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds, std::span<const int64_t> timestamps,
                                              std::span<const float> confidences,
                                              std::span<const int64_t> durations) const override {
    return AsrTokenProcessing::createTokenTimings(tokenIds, timestamps, confidences, durations, vocabulary_,
                                                  environment_);
  }
  float calculateConfidence(int64_t count, bool isEmpty, std::span<const float> confidences) const override {
    return AsrTokenProcessing::calculateConfidence(count, isEmpty, confidences, AppLogger("ASR"));
  }

  int64_t workerCount() const {
    std::lock_guard lock(mutex_);
    return 1 + static_cast<int64_t>(made_.size());
  }

private:
  std::shared_ptr<const OracleModels> models_;
  ASRConfig config_;
  ModelFacts facts_;
  int64_t totalFrames_;
  int64_t dropEdgeFrames_;
  OracleWorker self_;
  TokenVocabulary vocabulary_;
  platform::MapEnvironment environment_{{{"TDT_EMISSION_DELAY_FRAMES", "0"}}};
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<OracleWorker>> made_;
};

// The recognizer settings with the oracle encoder's width.
inline ASRConfig oracleConfig(int64_t workers = 4, bool dualDecodeArbitration = false, bool seamGapRepair = true,
                              std::optional<bool> melChunkContext = std::nullopt) {
  return ASRConfig(16000, TdtConfig::defaultConfig(), kOracleHidden, workers, true, 480000, melChunkContext,
                   dualDecodeArbitration, seamGapRepair);
}

inline ChunkRecognizer::ModelFacts v3Facts() { return {true, true, true, 2}; }
inline ChunkRecognizer::ModelFacts v2Facts() { return {true, false, false, 2}; }

}  // namespace tessaro::test
