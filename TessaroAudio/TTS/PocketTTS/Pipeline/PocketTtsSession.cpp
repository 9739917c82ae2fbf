#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using Synthesizer = PocketTtsSynthesizer;

std::string trimmed(const std::string& text) {
  constexpr const char* blank = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

}  // namespace

struct PocketTtsSession::Streams {
  FrameStream frames;
  FrameStream::Continuation frameContinuation;
  TextStream text;
  TextStream::Continuation textContinuation;
  std::shared_ptr<std::stop_source> stop;

  static Streams make() {
    auto stop = std::make_shared<std::stop_source>();
    auto [text, textContinuation] = TextStream::make();
    // The reader has gone: stop generating and take no more text. Joining
    // the thread is left to cancel() and the destructor, so the reader's
    // thread never waits for a model call here.
    // A copy by initializer: clang before 16 cannot capture a structured binding.
    auto [frames, frameContinuation] = FrameStream::make([stop, finisher = textContinuation] {
      stop->request_stop();
      finisher.finish();
    });
    return Streams{std::move(frames), std::move(frameContinuation), std::move(text), std::move(textContinuation),
                   std::move(stop)};
  }
};

PocketTtsSession::PocketTtsSession(Configuration configuration)
    : PocketTtsSession(std::move(configuration), Streams::make()) {}

PocketTtsSession::PocketTtsSession(Configuration configuration, Streams streams)
    : frames(std::move(streams.frames)),
      stop_(std::move(streams.stop)),
      textStream_(std::move(streams.text)),
      textContinuation_(std::move(streams.textContinuation)),
      frameContinuation_(std::move(streams.frameContinuation)),
      configuration_(std::move(configuration)) {}

PocketTtsSession::~PocketTtsSession() { cancel(); }

void PocketTtsSession::enqueue(std::string text) { textContinuation_.yield(std::move(text)); }

void PocketTtsSession::finish() { textContinuation_.finish(); }

void PocketTtsSession::cancel() {
  stop_->request_stop();
  textContinuation_.finish();
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

void PocketTtsSession::start() {
  std::lock_guard lock(threadMutex_);
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { generateLoop(); });
}

void PocketTtsSession::generateLoop() {
  const std::stop_token stop = stop_->get_token();
  int64_t utteranceIndex = 0;
  try {
    while (auto text = textStream_.next()) {
      if (stop.stop_requested()) break;
      const std::string spoken = trimmed(*text);
      if (spoken.empty()) continue;
      const auto chunks = Synthesizer::chunkTextWithMetadata(spoken, configuration_.constants->tokenizer,
                                                             configuration_.maxTokensPerChunk, configuration_.language);
      const auto chunkCount = int64_t(chunks.size());
      logger_.info("Session enqueued '" + spoken + "', " + std::to_string(chunkCount) + " chunk(s)");
      for (int64_t i = 0; i < chunkCount && !stop.stop_requested(); ++i) {
        generateChunk(chunks[std::size_t(i)], i, chunkCount, utteranceIndex);
      }
      ++utteranceIndex;
    }
  } catch (...) {
    frameContinuation_.finish(std::current_exception());
    return;
  }
  frameContinuation_.finish();
}

void PocketTtsSession::generateChunk(const Synthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                                     int64_t utteranceIndex) {
  auto& c = configuration_;
  if (!c.condModel || !c.stepModel || !c.flowModel || !c.mimiModel || !c.condLayerKeys || !c.flowlmLayerKeys ||
      !c.voiceKVSnapshot) {
    throw PocketTTSError::processingFailed("PocketTTS session misconfigured: IO models missing");
  }
  const std::stop_token stop = stop_->get_token();
  const std::string number = std::to_string(chunkIndex);
  const auto normalized = Synthesizer::normalizeText(chunk.text, chunk.isMidSentence, c.language);
  logger_.info("Session chunk " + number + ": '" + normalized.text + "'");
  const std::vector<int> tokens =
      normalized.text.empty() ? std::vector<int>{} : c.constants->tokenizer.encode(normalized.text);
  const auto embeddings = Synthesizer::embedTokens(tokens, *c.constants);

  Synthesizer::KVCacheState cache = Synthesizer::cloneKVCacheState(*c.voiceKVSnapshot);
  const bool fast = c.useCondPrefill && c.condPrefillLayerKeys.has_value();
  Synthesizer::prefillText(embeddings, cache, *c.condModel, *c.condLayerKeys,
                           c.condPrefillModel ? *c.condPrefillModel : *c.condModel, c.condPrefillLayerKeys, fast);

  const int maxFrames = Synthesizer::estimateMaxFrames(chunk.text);
  const int stopDistance = normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
  ml::MultiArray sequence = c.flowlmLayerKeys->vCacheKeys ? Synthesizer::createSequenceFromLatent(c.constants->bosEmbedding)
                                                          : Synthesizer::createNaNSequence();
  std::optional<int> eosStep;
  for (int step = 0; step < maxFrames; ++step) {
    if (stop.stop_requested()) return;
    // The model is never handed a full cache: the chunk ends there, as at the end of its budget.
    const double position = cache.positions.empty() ? 0.0 : cache.positions[0].value(0);
    if (position >= PocketTtsConstants::kvCacheMaxLen) {
      logger_.warning("Session chunk " + number + " stopped at step " + std::to_string(step) +
                      ": the key/value cache is full (" + std::to_string(PocketTtsConstants::kvCacheMaxLen) +
                      " positions)");
      return;
    }
    const auto result = Synthesizer::runFlowLMStep(sequence, c.bosEmb, cache, *c.stepModel, *c.flowlmLayerKeys);
    if (!eosStep && result.eosLogit > PocketTtsConstants::eosThreshold) {
      eosStep = step;
      logger_.info("Session chunk " + number + " EOS at step " + std::to_string(step));
    }
    if (eosStep && step >= *eosStep + stopDistance) return;
    const std::vector<float> latent = Synthesizer::flowDecode(result.transformerOut, c.temperature, *c.flowModel, c.rng);
    std::vector<float> samples = Synthesizer::runMimiDecoder(latent, c.mimiState, *c.mimiModel, c.mimiKeys);
    frameContinuation_.yield(
        Synthesizer::AudioFrame{std::move(samples), step, chunkIndex, chunkCount, utteranceIndex});
    sequence = Synthesizer::createSequenceFromLatent(latent);
  }
}

}  // namespace tessaro
