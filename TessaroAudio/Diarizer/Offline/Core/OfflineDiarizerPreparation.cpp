// The first stage of an offline run: segmentation and embedding extraction on
// two threads of their own, joined by a window stream, so embeddings are
// computed while later windows are still being segmented.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/SegmentationChunkStream.h"
#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <chrono>
#include <exception>
#include <thread>

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

// What one worker thread leaves behind: its value or its error.
template <typename T>
struct WorkerOutcome {
  // Default-constructed, so a worker that throws leaves an empty value behind.
  T value{};
  double seconds = 0;
  // Set in the worker's catch block and rethrown on the calling thread after both joins.
  std::exception_ptr error;
};

}  // namespace

PreparedDiarization OfflineDiarizerManager::prepare(const std::vector<float>& audio,
                                                    const ProgressCallback& progressCallback) {
  // Wraps the vector as a sample source. The loading time is reported as zero.
  return prepare(std::make_shared<ArrayAudioSampleSource>(audio), 0.0, progressCallback);
}

PreparedDiarization OfflineDiarizerManager::prepare(std::shared_ptr<const AudioSampleSource> audioSource,
                                                    double audioLoadingSeconds, const ProgressCallback& progressCallback) {
  // Validation runs first, so a bad configuration throws before any model is loaded.
  config_.validate();
  // Loads models lazily on first use. The second check covers prepareModels returning without
  // setting models_.
  if (!models_) prepareModels();
  if (!models_) throw OfflineDiarizationError::modelNotLoaded("offline-diarizer");
  // A null source is treated as an empty recording rather than failing.
  if (!audioSource) audioSource = std::make_shared<ArrayAudioSampleSource>(std::vector<float>{});

  const Clock::time_point stageStart = Clock::now();
  // The estimate serves only as the total passed to the progress callback.
  const int64_t estimated = estimatedChunkCount(audioSource->sampleCount(), config_.samplesPerStep());
  const SegmentationChunkStream stream;

  // Each worker owns copies of the configuration, the model references and
  // the progress function; they share only the stream and the source, which
  // both merely read.
  WorkerOutcome<SegmentationOutput> segmentation;
  WorkerOutcome<std::vector<TimedEmbedding>> extraction;

  auto segment = [&segmentation, stream, audioSource, config = config_, model = models_->segmentationModel,
                  progressCallback, estimated] {
    try {
      const OfflineSegmentationProcessor processor;
      const Clock::time_point start = Clock::now();
      // Reports 1-based progress, so chunk 0 of an estimated 12 reports (1, 12). When the stream
      // stops enqueueing because the consumer has terminated it, handOver tells the processor to
      // stop.
      const auto handOver = [&](const SegmentationChunk& chunk) {
        if (progressCallback) progressCallback(chunk.chunkIndex + 1, estimated);
        return stream.yield(chunk) == SegmentationChunkStream::YieldResult::enqueued
                   ? SegmentationChunkContinuation::proceed
                   : SegmentationChunkContinuation::stop;
      };
      segmentation.value = processor.process(*audioSource, *model, config, handOver);
      // Finishing the stream after the last window lets the extractor's next() end instead of
      // waiting.
      stream.finish();
      segmentation.seconds = secondsSince(start);
    } catch (...) {
      segmentation.error = std::current_exception();
      // Finishing with the error wakes the extractor if it is blocked waiting for a window.
      stream.finish(segmentation.error);
    }
  };
  // Copies the whole model set, so this thread holds its own references to the fbank, embedding
  // and rho models.
  auto extract = [&extraction, stream, audioSource, config = config_, models = *models_] {
    try {
      const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
      const OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel, plda, config);
      const Clock::time_point start = Clock::now();
      extraction.value = extractor.extractEmbeddings(*audioSource, stream);
      extraction.seconds = secondsSince(start);
    } catch (...) {
      extraction.error = std::current_exception();
      // A consumer that gave up lets segmentation run on without queueing.
      stream.terminate();
    }
  };

  std::thread segmenter(segment);
  std::thread extractor;
  // If the second thread cannot be created, the stream is terminated so segmentation stops early.
  // The segmenter is then joined, because destroying a joinable std::thread calls std::terminate.
  try {
    extractor = std::thread(extract);
  } catch (...) {
    stream.terminate();
    segmenter.join();
    throw;
  }
  // Both threads are joined before any outcome is read. Joining orders the workers' writes before
  // these reads.
  segmenter.join();
  extractor.join();

  // When both workers failed, the segmentation error is the one rethrown.
  if (segmentation.error) {
    stream.finish(segmentation.error);
    std::rethrow_exception(segmentation.error);
  }
  if (extraction.error) {
    stream.finish(extraction.error);
    std::rethrow_exception(extraction.error);
  }

  logger_.debug("Segmentation completed in " + doubleText(segmentation.seconds) + "s (async)");
  logger_.debug("Embedding extraction produced " + std::to_string(extraction.value.size()) + " vectors in " +
                doubleText(extraction.seconds) + "s (async)");

  PreparedDiarization prepared;
  prepared.audioSource = std::move(audioSource);
  prepared.segmentation = std::move(segmentation.value);
  prepared.timedEmbeddings = std::move(extraction.value);
  prepared.audioLoadingSeconds = audioLoadingSeconds;
  prepared.segmentationSeconds = segmentation.seconds;
  prepared.embeddingExtractionSeconds = extraction.seconds;
  // The two stage times overlap, so their sum can exceed this wall time.
  prepared.prepareWallSeconds = secondsSince(stageStart);
  return prepared;
}

}  // namespace tessaro
