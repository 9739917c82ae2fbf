// Concurrent chunk decoding: the calling thread walks the chunk plan, reads
// each chunk's audio just before dispatch and hands it to a free worker; one
// thread per dispatched chunk runs that worker's inference. Results come back
// in completion order and are put back in chunk order before merging.
//
// Only the calling thread touches the plan, the result slots and the free
// queue; decoding threads own what they captured and hand back one completion
// through the mutex-guarded queue below. No lock is held across a prediction.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tessaro {
namespace {


struct TaskResult {
  std::size_t index = 0;
  std::size_t workerIndex = 0;
  ChunkTranscript tokens;
  std::exception_ptr error;
};

// The decoding threads of one run. On every way out of the run the remaining
// chunks are cancelled (on error) and every thread is joined, so no thread
// outlives the samples, workers and logger it uses.
class DecodingGroup {
public:
  explicit DecodingGroup(const platform::CancellationToken& parent)
      : cancellation_(parent), exceptionsAtStart_(std::uncaught_exceptions()) {}
  DecodingGroup(const DecodingGroup&) = delete;
  DecodingGroup& operator=(const DecodingGroup&) = delete;
  ~DecodingGroup() {
    if (std::uncaught_exceptions() > exceptionsAtStart_) cancellation_.cancel();
    for (auto& [index, thread] : threads_)
      if (thread.joinable()) thread.join();
  }

  platform::CancellationToken token() const { return cancellation_.token(); }

  template <class Task>
  void add(std::size_t index, std::size_t workerIndex, Task task) {
    threads_.emplace(index, std::thread([this, index, workerIndex, task = std::move(task)]() mutable {
      TaskResult result{index, workerIndex, {}, nullptr};
      try {
        result.tokens = task();
      } catch (...) {
        result.error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(result));
      }
      ready_.notify_one();
    }));
  }

  // The next finished chunk. Its thread is joined here (it ends right after
  // handing its result over), so a long recording never holds more threads
  // than there are chunks in flight.
  TaskResult next() {
    TaskResult result;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !done_.empty(); });
      result = std::move(done_.front());
      done_.pop_front();
    }
    if (auto finished = threads_.extract(result.index)) finished.mapped().join();
    return result;
  }

private:
  platform::CancellationSource cancellation_;
  int exceptionsAtStart_;
  std::map<std::size_t, std::thread> threads_;  // by chunk index; touched by the running thread only
  std::mutex mutex_;                 // guards done_
  std::condition_variable ready_;
  std::deque<TaskResult> done_;
};

}  // namespace

ASRResult ChunkProcessor::process(ChunkRecognizer& recognizer, std::chrono::steady_clock::time_point startTime,
                                  const ChunkProgressHandler& progressHandler, std::optional<Language> language,
                                  const platform::CancellationToken& cancellation) const {
  const ASRConfig& config = recognizer.config();
  const ChunkRecognizer::ModelFacts facts = recognizer.modelFacts();
  const bool v3 = facts.loaded && facts.isV3;
  const int64_t decoderLayers = facts.decoderLayers;

  const int64_t count = std::max<int64_t>(config.parallelChunkConcurrency(), 1);
  std::vector<std::shared_ptr<ChunkWorker>> pool;
  if (count > 1) pool = recognizer.makeAdditionalWorkers(count);
  std::vector<ChunkWorker*> workers{&recognizer};
  for (const auto& worker : pool) workers.push_back(worker.get());
  if (workers.size() >= 2) logger.debug("ChunkProcessor using worker pool of size " + std::to_string(workers.size()));

  const bool melChunkContext = config.melChunkContextOverride().value_or(!v3);
  if (config.dualDecodeArbitration() && !melChunkContext && v3)
    return processWithDualDecodeArbitration(recognizer, workers, decoderLayers, maxModelSamples, startTime,
                                            progressHandler, language, cancellation);

  const ChunkLayout layout = chunkLayout(melChunkContext, v3);
  const int64_t chunk = layout.chunkSamples;
  const int64_t stride = layout.strideSamples;
  const int64_t context = layout.melContextSamples;
  const int64_t warmup = layout.warmupPrefixSamples;
  const std::vector<ChunkStartDecision> starts =
      (!melChunkContext && v3) || warmup >= 1 ? silenceAlignedChunkStarts(chunk, stride, warmup >= 1)
                                              : regularChunkStarts(stride);
  const bool trimming = facts.loaded && facts.trimsTrailingSilence;
  const int64_t speechEnd = trimming ? speechEndSamples() : totalSamples;
  const int64_t total = totalSamples;

  std::vector<ChunkTranscript> results;
  std::deque<std::size_t> freeWorkers;
  for (std::size_t i = 0; i < workers.size(); ++i) freeWorkers.push_back(i);
  std::size_t inFlight = 0;

  DecodingGroup group(cancellation);
  auto collectNextResult = [&] {
    if (inFlight == 0) return;
    TaskResult result = group.next();
    --inFlight;
    if (result.error) std::rethrow_exception(result.error);  // the group cancels and joins the rest
    results[result.index] = std::move(result.tokens);
    freeWorkers.push_back(result.workerIndex);
  };

  ChunkStartDecision decision = starts.front();
  std::size_t k = 0;
  while (decision.start < total) {
    cancellation.throwIfCancelled();
    const int64_t g = decision.start;
    int64_t prefix = (k > 0 && decision.useWarmupPrefix) ? std::min(g, warmup) : 0;
    if (trimming && g >= 1 && g + std::max(chunk - prefix, samplesPerFrame) >= total) {
      // The last chunk reaches back before its start so that it fills the model window.
      const int64_t remaining = std::min(total, speechEnd) - g;
      if (remaining >= 1) {
        const int64_t room = (chunk - remaining) / samplesPerFrame;
        if (room >= 1) prefix = std::max(prefix, std::min(room * samplesPerFrame, (g / samplesPerFrame) * samplesPerFrame));
      }
    }
    const int64_t kept = std::max(chunk - prefix, samplesPerFrame);
    const int64_t nominalEnd = g + kept;
    const int64_t clampedEnd = std::min(nominalEnd, total);
    if (g >= clampedEnd) break;
    // The chunk whose kept audio reaches the end, or with trimming the speech
    // end, is the final one: it is decoded as the end of the audio, so the
    // decoder also looks at its last frames. (A tail-filled chunk ends exactly
    // at the speech end, short of the recording's end.)
    const bool final = nominalEnd >= total || (trimming && nominalEnd >= speechEnd);
    const int64_t readEnd = (trimming && final && speechEnd < clampedEnd) ? speechEnd : clampedEnd;
    if (g >= readEnd) break;  // only trailing silence is left: no inference for it

    const int64_t contextSamples = (prefix < 1 && k > 0) ? context : 0;
    const int64_t leftContext = std::max(prefix, contextSamples);
    const int64_t readStart = g - leftContext;
    std::vector<float> samples = readSamples(readStart, readEnd - readStart);

    if (freeWorkers.empty()) collectNextResult();
    std::size_t workerIndex = 0;
    if (!freeWorkers.empty()) {
      workerIndex = freeWorkers.front();
      freeWorkers.pop_front();
    }

    results.emplace_back();
    ChunkInferenceRequest request;
    request.contextFrameAdjustment = contextSamples / samplesPerFrame;
    request.isLastChunk = final;
    // Frame 0 of the window is the first sample read, context included; the
    // decoder skips the context frames but counts them in its frame index.
    request.globalFrameOffset = readStart / samplesPerFrame;
    request.language = language;
    if (prefix >= 1) {
      request.emitTokensAfterGlobalFrame = g / samplesPerFrame;
      request.initialTimeIndexOverride = 0;
    }
    ChunkWorker* worker = workers[workerIndex];
    const platform::CancellationToken taskCancellation = group.token();
    group.add(k, workerIndex,
              [worker, samples = std::move(samples), request, contextSamples, decoderLayers, taskCancellation]() mutable {
                TdtDecoderState state = TdtDecoderState::make(decoderLayers);
                state.reset();
                if (samples.empty()) return ChunkTranscript{};
                const auto original = static_cast<int64_t>(samples.size());
                samples.resize(static_cast<std::size_t>(std::max(maxModelSamples, original)), 0.0f);
                request.originalLength = original;
                request.actualAudioFrames = (original - contextSamples + samplesPerFrame - 1) / samplesPerFrame;
                return chunkTranscript(worker->executeMLInferenceWithTimings(samples, request, state, taskCancellation));
              });
    ++inFlight;
    ++k;

    if (progressHandler && !final)
      progressHandler(std::clamp(static_cast<double>(clampedEnd) / static_cast<double>(total), 0.0, 1.0));
    if (final) break;

    decision = k < starts.size() ? starts[k] : ChunkStartDecision{g + stride, false};
    if (freeWorkers.empty() && inFlight > 0) collectNextResult();
  }
  while (inFlight > 0) {
    cancellation.throwIfCancelled();
    collectNextResult();
  }

  ChunkTranscript merged;
  if (results.size() == 1) {
    merged = enforceMonotonicTimestamps(std::move(results.front()));
  } else if (results.size() >= 2) {
    const TokenVocabulary& vocabulary = recognizer.vocabulary();
    const auto safe = spliceSafeTokenIds(vocabulary);
    const auto caseMap = caseVariantCanonicalIds(vocabulary);
    merged = results.front();
    for (std::size_t i = 1; i < results.size(); ++i) merged = mergeChunks(merged, results[i], safe, caseMap);
    merged = collapseSeamWordDuplicates(enforceMonotonicTimestamps(std::move(merged)), vocabulary);
    if (merged.size() > 1 && config.seamGapRepair()) {
      const float threshold = adaptiveSpeechRmsThreshold();
      merged = repairSeamGaps(merged, recognizer, decoderLayers, maxModelSamples, config.seamGapRepairMinGapSeconds(),
                              threshold, spliceSafeTokenIds(vocabulary), vocabulary, language, cancellation);
    }
  }
  return makeResult(recognizer, merged, startTime);
}

ASRResult ChunkProcessor::makeResult(ChunkRecognizer& recognizer, const ChunkTranscript& tokens,
                                     std::chrono::steady_clock::time_point startTime) const {
  std::vector<int64_t> ids, timestamps, durations;
  std::vector<float> confidences;
  for (const ChunkToken& token : tokens) {
    ids.push_back(token.token);
    timestamps.push_back(token.timestamp);
    confidences.push_back(token.confidence);
    durations.push_back(token.duration);
  }
  const double processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();

  ASRResult result;
  result.text = recognizer.convertTokensToText(ids);
  const auto first = result.text.find_first_not_of(" \t\n\r\v\f");
  result.tokenTimings = recognizer.createTokenTimings(ids, timestamps, confidences, durations);
  result.confidence =
      recognizer.calculateConfidence(static_cast<int64_t>(ids.size()), first == std::string::npos, confidences);
  result.duration = static_cast<double>(totalSamples) / static_cast<double>(recognizer.config().sampleRate());
  result.processingTime = processingTime;
  return result;
}

}  // namespace tessaro
