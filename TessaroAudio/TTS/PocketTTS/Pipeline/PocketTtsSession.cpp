/*
 * Runs a session's generation thread. generateLoop pulls texts from the text stream, trims and
 * chunks each one, and passes the chunks to generateChunk. generateChunk takes the key/value-cache
 * path, or hands off to generateChunkStateful when stateModels is set. Every decoded frame goes to
 * frameContinuation_ tagged with its chunk and utterance indices, and the loop's end or its
 * exception finishes that stream. The stop source is shared with the frame stream's termination
 * callback, so a reader that stops reading also stops generation. The stateful engine and the
 * voice snapshot are built lazily on the generation thread and reused by later chunks.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/core/PlatformVersion.h"

#include <array>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

using Synthesizer = PocketTtsSynthesizer;

// A model position as the log shows it: truncated to an integer.
std::string positionText(double position) {
  // NaN and infinity print as 0 rather than reaching the int64_t conversion; 37.9 prints as 37 and
  // -2.5 as -2.
  return std::to_string(int64_t(std::isfinite(position) ? std::trunc(position) : 0.0));
}

std::vector<int> tokensOf(const std::string& normalized, const PocketTtsConstantsBundle& constants) {
  // An empty normalized text yields no tokens without calling the tokenizer.
  return normalized.empty() ? std::vector<int>{} : constants.tokenizer.encode(normalized);
}

// Strips the six ASCII whitespace characters from both ends; an empty or all-blank text becomes
// empty, which generateLoop skips. Example: " hi\n" gives first 1 and last 2, so substr(1, 2) is
// "hi".
std::string trimmed(const std::string& text) {
  constexpr const char* blank = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

}  // namespace

// Carries both streams and the shared stop source into the private constructor together, so the
// frame stream's termination callback and the session use the same stop source.
struct PocketTtsSession::Streams {
  FrameStream frames;
  FrameStream::Continuation frameContinuation;
  TextStream text;
  TextStream::Continuation textContinuation;
  std::shared_ptr<std::stop_source> stop;

  static Streams make() {
    // Held by shared_ptr because both the session and the termination callback below keep it, so
    // either side can request a stop.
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

// Delegates so Streams::make() runs first and the members are then initialised from its result.
PocketTtsSession::PocketTtsSession(Configuration configuration)
    : PocketTtsSession(std::move(configuration), Streams::make()) {}

PocketTtsSession::PocketTtsSession(Configuration configuration, Streams streams)
    : frames(std::move(streams.frames)),
      stop_(std::move(streams.stop)),
      textStream_(std::move(streams.text)),
      textContinuation_(std::move(streams.textContinuation)),
      frameContinuation_(std::move(streams.frameContinuation)),
      configuration_(std::move(configuration)) {}

// cancel() joins the generation thread, which uses this object's members; destroying a
// still-joinable std::thread would call std::terminate.
PocketTtsSession::~PocketTtsSession() { cancel(); }

void PocketTtsSession::enqueue(std::string text) { textContinuation_.yield(std::move(text)); }

void PocketTtsSession::finish() { textContinuation_.finish(); }

// The stop request and the closing of the text queue come before the join, so a thread waiting in
// textStream_.next() or between model calls can leave its loop. Joining under threadMutex_ keeps
// start() from launching a thread mid-join, and a second cancel finds the thread no longer
// joinable.
void PocketTtsSession::cancel() {
  stop_->request_stop();
  textContinuation_.finish();
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

// started_, not thread_.joinable(), guards repeat calls, so start() after a cancelled or finished
// run still does nothing.
void PocketTtsSession::start() {
  std::lock_guard lock(threadMutex_);
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { generateLoop(); });
}

// The stop check after next() drops a text that arrived after a stop. utteranceIndex counts only
// non-empty texts, because blank ones continue before the increment, and the chunk loop rechecks
// stop between chunks.
void PocketTtsSession::generateLoop() {
  const std::stop_token stop = stop_->get_token();
  int64_t utteranceIndex = 0;
  std::exception_ptr failure;
  try {
    while (auto text = textStream_.next()) {
      if (stop.stop_requested()) break;
      const std::string spoken = trimmed(*text);
      if (spoken.empty()) continue;
      const auto chunks = Synthesizer::chunkTextWithMetadata(spoken, configuration_.path.constants->tokenizer,
                                                             configuration_.maxTokensPerChunk, configuration_.language);
      const auto chunkCount = int64_t(chunks.size());
      logger_.info("Session enqueued '" + spoken + "', " + std::to_string(chunkCount) + " chunk(s)");
      for (int64_t i = 0; i < chunkCount && !stop.stop_requested(); ++i) {
        generateChunk(chunks[std::size_t(i)], i, chunkCount, utteranceIndex);
      }
      ++utteranceIndex;
    }
  } catch (...) {
    // Any exception, from the chunker or from a chunk, ends the whole loop, so later texts are
    // never generated.
    failure = std::current_exception();
  }
  // Handed on after the catch block has ended, and moved: this thread then
  // holds no reference to the exception, so it never destroys it behind the
  // reader's back.
  frameContinuation_.finish(std::move(failure));
}

void PocketTtsSession::generateChunk(const Synthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                                     int64_t utteranceIndex) {
  auto& c = configuration_;
  // The runtime check runs on every chunk before the engine is made, so an unsupported runtime
  // fails the first chunk and ends the stream.
  if (c.stateModels) {
    if (!platform::currentPlatformVersion().hasStatefulModels) {
      throw PocketTTSError::processingFailed(
          "PocketTTS `.aneState` placement requires a machine-learning runtime with model state and multifunction "
          "models");
    }
    generateChunkStateful(chunk, chunkIndex, chunkCount, utteranceIndex);
    return;
  }
  auto& path = c.path;
  // Every model, both cache key sets and the voice snapshot must be present; the check throws
  // before any tokenizing or model work.
  if (!path.condModel || !path.stepModel || !path.flowModel || !path.mimiModel || path.condLayerKeys.cacheKeys.empty() ||
      path.flowlmLayerKeys.cacheKeys.empty() || !c.voiceKVSnapshot) {
    throw PocketTTSError::processingFailed("PocketTTS session misconfigured: IO models missing");
  }
  const std::stop_token stop = stop_->get_token();
  const std::string number = std::to_string(chunkIndex);
  const auto normalized = Synthesizer::normalizeText(chunk.text, chunk.isMidSentence, c.language);
  logger_.info("Session chunk " + number + ": '" + normalized.text + "'");
  const auto embeddings = Synthesizer::embedTokens(tokensOf(normalized.text, *path.constants), *path.constants);

  // Each chunk starts from a fresh copy of the voice's cache, so text prefilled for one chunk
  // never carries into the next, and the snapshot itself stays unchanged.
  Synthesizer::KVCacheState cache = Synthesizer::cloneKVCacheState(*c.voiceKVSnapshot);
  // The fast prefill is used only when it is requested and its layer keys were found; without a
  // prefill model, the cond model is passed in its place.
  const bool fast = path.useCondPrefill && path.condPrefillLayerKeys.has_value();
  Synthesizer::prefillText(embeddings, cache, *path.condModel, path.condLayerKeys,
                           path.condPrefillModel ? *path.condPrefillModel : *path.condModel, path.condPrefillLayerKeys,
                           fast);

  // The frame count is capped by estimateMaxFrames on the chunk's text. Samples are forwarded from
  // the callback as each frame is decoded, so the reader gets audio before the chunk finishes.
  Synthesizer::generateKVFrames(path, cache, c.rng, c.temperature, Synthesizer::estimateMaxFrames(chunk.text),
                                normalized.framesAfterEos, logger_, "Session chunk " + number, stop,
                                [&](std::vector<float> samples, int step) {
                                  frameContinuation_.yield(Synthesizer::AudioFrame{std::move(samples), step, chunkIndex,
                                                                                   chunkCount, utteranceIndex});
                                });
}

// Built once per session with the language's transformer layer count; later calls return the same
// engine.
PocketTtsStateEngine& PocketTtsSession::stateEngine() {
  if (stateEngine_) return *stateEngine_;
  if (!configuration_.stateModels) {
    throw PocketTTSError::processingFailed("PocketTTS state session missing multifunction models");
  }
  stateEngine_ =
      std::make_unique<PocketTtsStateEngine>(*configuration_.stateModels, transformerLayers(configuration_.language));
  return *stateEngine_;
}

// There are three sources for the snapshot. A stored cache snapshot is converted to half
// precision. With no prompt (promptLength below 1), the snapshot is the zeroed engine's state.
// Otherwise a cloned prompt is prefilled after the BOS-before-voice row. The result is cached, so
// later chunks only reset to it.
const PocketTtsStateEngine::Fp16Snapshot& PocketTtsSession::stateVoiceFp16Snapshot(PocketTtsStateEngine& engine) {
  if (stateVoiceSnapshot_) return *stateVoiceSnapshot_;
  const auto& c = configuration_;
  if (!c.stateVoiceData) throw PocketTTSError::processingFailed("PocketTTS state session missing voice data");
  const PocketTtsVoiceData& voice = *c.stateVoiceData;
  PocketTtsStateEngine::Fp16Snapshot snapshot;
  if (voice.cacheSnapshot) {
    snapshot = PocketTtsStateEngine::fp16Snapshot(*voice.cacheSnapshot, transformerLayers(c.language));
  } else if (voice.promptLength < 1) {
    engine.resetToZero();
    snapshot = engine.captureSnapshot();
  } else {
    constexpr std::size_t width = PocketTtsConstants::transformerDim;
    const auto& bosBeforeVoice = c.path.constants->bosBeforeVoice;
    if (!bosBeforeVoice) {
      throw PocketTTSError::processingFailed(
          "PocketTTS cloned-voice prefill requires bos_before_voice constant. Re-download the language pack.");
    }
    // Checked before the engine is touched: a shorter vector would shift
    // every voice row, a shorter prompt would be read past its end.
    if (bosBeforeVoice->size() != width) {
      throw PocketTTSError::processingFailed("bos_before_voice has " + std::to_string(bosBeforeVoice->size()) +
                                             " floats, expected " + std::to_string(width));
    }
    // Example: promptLength 3 requires at least 3 × transformerDim values; any values beyond that
    // are ignored.
    const std::size_t promptValues = std::size_t(voice.promptLength) * width;
    if (voice.audioPrompt.size() < promptValues) {
      throw PocketTTSError::processingFailed("voice prompt has " + std::to_string(voice.audioPrompt.size()) +
                                             " values, expected " + std::to_string(promptValues) + " for " +
                                             std::to_string(voice.promptLength) + " frames");
    }
    // The BOS row followed by the prompt rows, hence promptLength + 1 positions in the prefill
    // below.
    std::vector<float> conditioning(bosBeforeVoice->begin(), bosBeforeVoice->end());
    conditioning.insert(conditioning.end(), voice.audioPrompt.begin(), voice.audioPrompt.begin() + long(promptValues));
    // Reset first so the snapshot holds only BOS and the voice, not state left from earlier use.
    engine.resetToZero();
    engine.prefill(conditioning, voice.promptLength + 1);
    snapshot = engine.captureSnapshot();
  }
  stateVoiceSnapshot_ = std::move(snapshot);
  logger_.info("Session state voice snapshot ready at position " + positionText(stateVoiceSnapshot_->position));
  return *stateVoiceSnapshot_;
}

// Each chunk resets the engine to the voice snapshot and prefills the text embeddings. It then
// generates frames one at a time, feeding each latent back as the next input, starting from the
// BOS embedding.
void PocketTtsSession::generateChunkStateful(const Synthesizer::TextChunk& chunk, int64_t chunkIndex,
                                             int64_t chunkCount, int64_t utteranceIndex) {
  auto& c = configuration_;
  PocketTtsStateEngine& engine = stateEngine();
  const auto& voice = stateVoiceFp16Snapshot(engine);
  const std::stop_token stop = stop_->get_token();
  const std::string number = std::to_string(chunkIndex);
  const auto normalized = Synthesizer::normalizeText(chunk.text, chunk.isMidSentence, c.language);
  logger_.info("Session chunk " + number + " (state): '" + normalized.text + "'");
  const auto embeddings = Synthesizer::embedTokens(tokensOf(normalized.text, *c.path.constants), *c.path.constants);
  std::vector<float> conditioning;
  // Flattens the embedding rows into one row-major buffer; prefill is given the row count
  // separately.
  conditioning.reserve(embeddings.size() * PocketTtsConstants::transformerDim);
  for (const auto& row : embeddings) conditioning.insert(conditioning.end(), row.begin(), row.end());

  engine.reset(voice);
  engine.prefill(conditioning, int(embeddings.size()));
  logger_.info("State KV prefilled to position " + positionText(engine.position()));

  const int maxFrames = Synthesizer::estimateMaxFrames(chunk.text);
  // Generation continues for stopDistance steps after the end-of-speech logit first crosses the
  // threshold. Example: EOS at step 40 with framesAfterEos 2 and extra frames E emits steps 40
  // through 41+E and returns at step 42+E.
  const int stopDistance = normalized.framesAfterEos + PocketTtsConstants::extraFramesAfterDetection;
  std::vector<float> sequence = c.path.constants->bosEmbedding;
  std::optional<int> eosStep;
  for (int step = 0; step < maxFrames; ++step) {
    // Checked once per step, so cancel waits at most for one model call and its decode.
    if (stop.stop_requested()) return;
    // As on the key/value-cache path, the model is never handed a full state.
    if (engine.position() >= float(PocketTtsConstants::kvCacheMaxLen)) {
      logger_.warning("Session chunk " + number + " (state) stopped at step " + std::to_string(step) +
                      ": the model state is full (" + std::to_string(PocketTtsConstants::kvCacheMaxLen) +
                      " positions)");
      return;
    }
    // One Gaussian draw per latent dimension, taken with the temperature from the session's rng,
    // so the noise sequence continues across chunks and texts.
    std::array<float, PocketTtsConstants::latentDim> noise{};
    for (float& value : noise) value = c.rng.gaussian(c.temperature);
    auto frame = engine.generateFrame(sequence, noise);
    // Only the first crossing is recorded; later frames above the threshold do not move the stop
    // point.
    if (!eosStep && frame.eosLogit > PocketTtsConstants::eosThreshold) {
      eosStep = step;
      logger_.info("Session chunk " + number + " (state) EOS at step " + std::to_string(step));
    }
    // Returns before decoding, so the frame at the stop step is neither decoded nor yielded.
    if (eosStep && step >= *eosStep + stopDistance) return;
    auto& path = c.path;
    std::vector<float> samples = Synthesizer::runMimiDecoder(frame.latent, path.mimiState, *path.mimiModel, path.mimiKeys);
    frameContinuation_.yield(Synthesizer::AudioFrame{std::move(samples), step, chunkIndex, chunkCount, utteranceIndex});
    // The latent just generated becomes the next step's input.
    sequence = std::move(frame.latent);
  }
}

}  // namespace tessaro
