// The second stage of an offline run: embeddings to global speakers (AHC,
// VBx under optional count constraints, centroids, one-to-one assignment per
// window) and speaker turns, assembled into the result with the run's timings.

#include "TessaroAudio/Diarizer/Offline/Clustering/AHCClustering.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/ConstrainedClusterAssignment.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/SpeakerCountConstraints.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"
#include "TessaroAudio/Diarizer/Offline/Utils/OfflineReconstruction.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <chrono>

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

// "[-2: 1, 0: 12, 1: 9]"
std::string histogramText(const std::vector<int64_t>& assignments) {
  // std::map orders the values ascending, so −2 comes before 0 in the text.
  std::map<int64_t, int64_t> counts;
  for (int64_t a : assignments) ++counts[a];
  std::string text;
  for (const auto& [value, count] : counts) {
    text += (text.empty() ? "" : ", ") + std::to_string(value) + ": " + std::to_string(count);
  }
  return "[" + text + "]";
}

template <typename T>
std::vector<T> pick(const std::vector<T>& values, const std::vector<int64_t>& indices) {
  std::vector<T> picked;
  picked.reserve(indices.size());
  // Every index must lie inside values; the indices from selectTrainingEmbeddings always do.
  for (int64_t i : indices) picked.push_back(values[static_cast<std::size_t>(i)]);
  return picked;
}

}  // namespace

DiarizationResult OfflineDiarizerManager::cluster(const PreparedDiarization& prepared) const {
  if (!models_) throw OfflineDiarizationError::modelNotLoaded("offline-diarizer");
  const OfflineDiarizerModels& models = *models_;
  const Clock::time_point stageStart = Clock::now();
  const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);

  const std::vector<TimedEmbedding>& timed = prepared.timedEmbeddings;
  const int64_t N = static_cast<int64_t>(timed.size());
  // No embeddings means nothing to cluster, so this throws before any clustering work.
  if (N == 0) throw OfflineDiarizationError::noSpeechDetected();

  std::vector<std::vector<double>> features;
  std::vector<std::vector<double>> rho;
  std::vector<int64_t> chunkIndices;
  features.reserve(timed.size());
  rho.reserve(timed.size());
  for (const TimedEmbedding& embedding : timed) {
    // The float embeddings are widened to double for the clustering math.
    features.emplace_back(embedding.embedding256.begin(), embedding.embedding256.end());
    rho.push_back(embedding.rho128);
    chunkIndices.push_back(embedding.chunkIndex);
  }

  const Clock::time_point clusteringStart = Clock::now();
  const std::vector<int64_t> training = selectTrainingEmbeddings(timed);
  const auto M = static_cast<int64_t>(training.size());
  const auto trainingFeatures = pick(features, training);
  const auto trainingRho = pick(rho, training);
  logger_.debug("Clustering will use " + std::to_string(M) + "/" + std::to_string(N) + " embeddings (NaN filtered)");

  const OfflineDiarizerConfig::Clustering& clustering = config_.clustering;
  const std::vector<int64_t> initialLabels =
      M == 1 ? std::vector<int64_t>{0} : AHCClustering().cluster(trainingFeatures, clustering.threshold);

  std::optional<SpeakerCountConstraints> constraints;
  // Constraints are resolved against the training count M only when at least one bound is set;
  // otherwise VBx runs without them.
  if (clustering.numSpeakers || clustering.minSpeakers || clustering.maxSpeakers) {
    constraints = SpeakerCountConstraints::resolve(M, clustering.numSpeakers, clustering.minSpeakers,
                                                   clustering.maxSpeakers);
  }
  // VBx refines over the training rho vectors, while a k-means fallback would run on the training
  // 256-value features.
  const VBxOutput vbx = VBxClustering(config_, plda.phiParameters())
                            .refineWithConstraints(trainingRho, trainingFeatures, initialLabels, constraints);

  // Centroids come from the training subset only, and the label map is dropped. If there are none,
  // the mean of all features serves as a single centroid.
  std::vector<std::vector<double>> centroids = computeCentroids(trainingFeatures, vbx, initialLabels).first;
  if (centroids.empty()) centroids = computeFallbackCentroids(features);
  const auto K = static_cast<int64_t>(centroids.size());

  // The constrained per-chunk assignment runs only when it is enabled, k-means did not replace the
  // labels, and there are at least two centroids. Otherwise each embedding takes its nearest
  // centroid. Either way all N embeddings get a label, not only the training ones.
  const std::vector<int64_t> assignments =
      clustering.constrainedAssignment && !vbx.wasAdjusted && K >= 2
          ? ConstrainedClusterAssignment::assign(centroidScores(features, centroids), chunkIndices)
          : assignEmbeddings(features, centroids);
  const auto clusterTable = buildChunkAssignments(prepared.segmentation, timed, assignments, K);
  const double clusteringSeconds = secondsSince(clusteringStart);
  logger_.debug("Clustering completed in " + doubleText(clusteringSeconds) + "s with " + std::to_string(K) +
                " centroids (assignment histogram: " + histogramText(assignments) + ")");

  OfflineReconstruction::SpanEmbedder spanEmbedder;
  // The span embedder is set only when re-embedding is enabled and a centroid exists; otherwise
  // reconstruction receives an empty SpanEmbedder.
  if (config_.zeroVoteReembed.enabled && K >= 1) {
    auto extractor = std::make_shared<const OfflineEmbeddingExtractor>(models.fbankModel, models.embeddingModel, plda,
                                                                       config_);
    // The shared extractor makes copies of the lambda share one extractor. With no audio source,
    // or when embedSpan throws, the lambda returns nullopt, so no exception leaves it.
    spanEmbedder = [extractor, source = prepared.audioSource](double start,
                                                              double end) -> std::optional<std::vector<float>> {
      if (!source) return std::nullopt;
      try {
        return extractor->embedSpan(*source, start, end);
      } catch (...) {
        return std::nullopt;
      }
    };
  }
  const OfflineReconstruction reconstruction(config_, AppLogger("OfflineReconstruction"));
  std::vector<TimedSpeakerSegment> segments =
      reconstruction.buildSegments(prepared.segmentation, clusterTable, centroids, spanEmbedder);
  auto speakerDatabase = OfflineReconstruction::buildSpeakerDatabase(segments);

  // Export runs after the segments are built; an exportFailed throw ends the run without a result.
  if (const auto& path = config_.exportSettings.embeddingsPath) exportEmbeddings(timed, assignments, *path, logger_);

  std::optional<std::vector<ChunkEmbedding>> chunkEmbeddings;
  if (config_.exposeChunkEmbeddings) chunkEmbeddings = buildPublicChunkEmbeddings(timed, assignments, logger_);

  // The stage time since stageStart includes reconstruction and export, so these, together with
  // any preparation time the stage timings leave uncounted, make up the post-processing share.
  const double post = postProcessingSeconds(prepared.prepareWallSeconds, secondsSince(stageStart),
                                            prepared.segmentationSeconds, prepared.embeddingExtractionSeconds,
                                            clusteringSeconds);
  const PipelineTimings timings(models.compilationDuration, prepared.audioLoadingSeconds, prepared.segmentationSeconds,
                                prepared.embeddingExtractionSeconds, clusteringSeconds, post);
  return DiarizationResult{std::move(segments), std::move(speakerDatabase), std::move(chunkEmbeddings), timings};
}

}  // namespace tessaro
