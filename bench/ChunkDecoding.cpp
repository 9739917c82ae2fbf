// Long audio on the chunk path. Decoding: a 10-minute recording whose
// scripted encoder sleeps 25 ms per window, on 1, 2 and 4 workers (compare
// the real times: the speed-up against 1 worker, with the machine's core
// count in the "cores" counter). Merging: one hour of chunk transcripts
// merged, collapsed and scanned for seam gaps.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkOracle.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

using namespace tessaro;
using namespace tessaro::test;

void DecodeTenMinutes(benchmark::State& state) {
  static const OracleSpeech speech = makeOracleSpeech(600.0, 1);
  static const auto models =
      std::make_shared<OracleModels>(makeOracleModels("bench-ten-minutes", speech, std::chrono::milliseconds(25)));
  const auto workers = state.range(0);
  const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
  std::size_t tokens = 0;
  for (auto _ : state) {
    OracleRecognizer recognizer(models, oracleConfig(workers), v3Facts(), static_cast<int64_t>(speech.samples.size()));
    const ASRResult result = processor.process(recognizer, std::chrono::steady_clock::now(), {}, std::nullopt);
    tokens = result.tokenTimings->size();
  }
  if (tokens != speech.expected.size()) state.SkipWithError("the transcript lost tokens");
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
  state.counters["workers"] = static_cast<double>(workers);
}
BENCHMARK(DecodeTenMinutes)->Arg(1)->Arg(2)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Never asked to decode: the oracle speech leaves no gap long enough.
class UnusedWorker : public ChunkWorker {
public:
  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float>, const ChunkInferenceRequest&,
                                                     TdtDecoderState&, const platform::CancellationToken&) override {
    ++calls;
    return {};
  }
  int calls = 0;
};

void MergeAndRepairOneHour(benchmark::State& state) {
  const OracleSpeech speech = makeOracleSpeech(3600.0, 2);
  const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
  // The chunk transcripts a lossless recognizer gives for the v3 plan.
  std::vector<ChunkTranscript> chunks;
  for (const auto& start : processor.silenceAlignedChunkStarts(239360, 207360, false)) {
    const int64_t first = start.start / kFrame;
    ChunkTranscript chunk;
    for (const ChunkToken& token : speech.expected)
      if (token.timestamp >= first && token.timestamp < first + 187) chunk.push_back(token);
    chunks.push_back(std::move(chunk));
  }
  const TokenVocabulary vocabulary = oracleVocabulary();
  const auto safe = ChunkProcessor::spliceSafeTokenIds(vocabulary);
  const auto caseMap = ChunkProcessor::caseVariantCanonicalIds(vocabulary);
  UnusedWorker worker;
  std::size_t tokens = 0;
  for (auto _ : state) {
    ChunkTranscript merged = chunks.front();
    for (std::size_t i = 1; i < chunks.size(); ++i) merged = processor.mergeChunks(merged, chunks[i], safe, caseMap);
    merged = processor.collapseSeamWordDuplicates(ChunkProcessor::enforceMonotonicTimestamps(std::move(merged)),
                                                  vocabulary);
    merged = processor.repairSeamGaps(merged, worker, 2, 240000, 1.5, 0.008f, safe, vocabulary, std::nullopt);
    tokens = merged.size();
  }
  if (tokens != speech.expected.size() || worker.calls != 0) state.SkipWithError("the merge changed the transcript");
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(MergeAndRepairOneHour)->Unit(benchmark::kMillisecond);

// The repair's speech threshold: one pass over the hour's samples.
void SpeechThresholdOneHour(benchmark::State& state) {
  const OracleSpeech speech = makeOracleSpeech(3600.0, 2);
  const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
  for (auto _ : state) benchmark::DoNotOptimize(processor.adaptiveSpeechRmsThreshold());
}
BENCHMARK(SpeechThresholdOneHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
