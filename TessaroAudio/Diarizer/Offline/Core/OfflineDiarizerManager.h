#pragma once
// The entry point of whole-recording speaker diarization. Holds one
// configuration and, once loaded, one model set. A run has two stages:
// prepare() segments the recording and extracts speaker embeddings on two
// threads of its own, joined window by window; cluster() turns the embeddings
// into global speakers and speaker turns. process() chains both for samples
// in memory, a sample source or an audio file.
//
// Holds no lock: initialize(), prepareModels() and the first prepare() (which
// loads the set when none is installed) must not overlap any other call on
// the same manager. Once a set is installed, prepare, cluster and process only
// read the manager and may run at once. Every operation blocks its caller;
// a run is not cancellable.

#include "TessaroAudio/Diarizer/Core/ChunkEmbedding.h"
#include "TessaroAudio/Diarizer/Core/DiarizationResult.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerModels.h"
#include "TessaroAudio/Diarizer/Offline/Core/PreparedDiarization.h"
#include "TessaroAudio/Diarizer/Offline/Core/VBxOutput.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

class OfflineDiarizerManager {
public:
  // (windows segmented so far, estimated number of windows). Called on the
  // segmentation thread, once per window, just before the window goes on to
  // embedding extraction; an exception it throws fails the run.
  using ProgressCallback = std::function<void(int64_t segmented, int64_t estimated)>;
  // Loads a model set from a models root directory; OfflineDiarizerModels::load
  // unless the embedder supplies its own.
  using ModelLoader = std::function<OfflineDiarizerModels(const std::filesystem::path& directory,
                                                          const std::optional<platform::ml::ModelConfiguration>&)>;

  // The repository folder the recovery deletes, under the models root.
  static constexpr const char* repositoryFolderName = "speaker-diarization";

  // Stores the configuration; loads and validates nothing.
  explicit OfflineDiarizerManager(OfflineDiarizerConfig config, ModelLoader loader = {});

  // Installs a set loaded elsewhere, replacing any earlier one. No warm-up.
  void initialize(OfflineDiarizerModels models);
  bool hasModels() const { return models_.has_value(); }
  const OfflineDiarizerConfig& config() const { return config_; }

  // Loads, installs and warms a model set from `directory` (the package's
  // models directory when absent). Without `forceRedownload` an installed set
  // is kept and nothing is read. A failed first load that a fresh download
  // may repair deletes "<directory>/speaker-diarization" and loads once more;
  // a failure while offline, a cancellation, a transient network error or an
  // error no download can fix is passed on at once and the folder is kept.
  // Throws the last load's error; an installed set stays installed.
  void prepareModels(const std::optional<std::filesystem::path>& directory = std::nullopt,
                     const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                     bool forceRedownload = false);

  // First stage. Validates the configuration (its OfflineDiarizationError),
  // loads the default model set when none is installed, then segments and
  // extracts concurrently. The samples are mono at the configured rate. On a
  // failure both worker threads have ended before the error is thrown; when
  // both fail, the segmentation error is the one thrown.
  PreparedDiarization prepare(const std::vector<float>& audio, const ProgressCallback& progressCallback = {});
  PreparedDiarization prepare(std::shared_ptr<const AudioSampleSource> audioSource, double audioLoadingSeconds = 0,
                              const ProgressCallback& progressCallback = {});

  // Second stage, on the calling thread. Throws modelNotLoaded without a set,
  // noSpeechDetected without embeddings, and the export's errors (see
  // exportEmbeddings); the prepared value is not changed.
  DiarizationResult cluster(const PreparedDiarization& prepared) const;

  // Both stages over samples in memory (audio loading 0 s).
  DiarizationResult process(const std::vector<float>& audio, const ProgressCallback& progressCallback = {});
  // Both stages over the caller's source.
  DiarizationResult process(std::shared_ptr<const AudioSampleSource> audioSource, double audioLoadingSeconds,
                            const ProgressCallback& progressCallback = {});
  // Both stages over an audio file of any rate and channel count, converted
  // into a temporary sample file that is deleted on every path; the
  // conversion's AudioSourceError passes on unchanged.
  DiarizationResult process(const std::filesystem::path& audioFile, const ProgressCallback& progressCallback = {});

  // Estimated window count of a recording: max(1, ceil(samples / step)).
  static int64_t estimatedChunkCount(int64_t sampleCount, int64_t samplesPerStep);

  // The numeric steps of the clustering stage. Vectors are embeddings widened
  // to double; labels and assignments are cluster indices, -2 for none.

  // Indices whose embedding is finite throughout, ascending; all indices when
  // none is.
  static std::vector<int64_t> selectTrainingEmbeddings(const std::vector<TimedEmbedding>& timedEmbeddings);
  // One centroid per speaker: VBx's own after a count adjustment, else the
  // gamma-weighted means of the active clusters, else the label means. The map
  // sends a label to its centroid's index.
  static std::pair<std::vector<std::vector<double>>, std::map<int64_t, int64_t>> computeCentroids(
      const std::vector<std::vector<double>>& trainingEmbeddings, const VBxOutput& vbxOutput,
      const std::vector<int64_t>& initialClusters);
  // Label means in ascending label order; nothing when the lists are empty or
  // differ in length.
  static std::pair<std::vector<std::vector<double>>, std::map<int64_t, int64_t>> computeCentroidsFromClusters(
      const std::vector<std::vector<double>>& embeddings, const std::vector<int64_t>& clusters);
  // The mean of all vectors as the single centroid.
  static std::vector<std::vector<double>> computeFallbackCentroids(const std::vector<std::vector<double>>& embeddings);
  // Cosine similarity of every embedding (rows) with every centroid; 0 where
  // the lengths differ. A non-finite vector scores NaN throughout.
  static std::vector<std::vector<double>> centroidScores(const std::vector<std::vector<double>>& embeddingFeatures,
                                                         const std::vector<std::vector<double>>& centroids);
  // The best-scoring centroid of each embedding; the lowest index on ties and
  // for a row of NaN.
  static std::vector<int64_t> assignEmbeddings(const std::vector<std::vector<double>>& embeddingFeatures,
                                               const std::vector<std::vector<double>>& centroids);
  // [window][local speaker] → global cluster, -2 where none was assigned.
  static std::vector<std::vector<int64_t>> buildChunkAssignments(const SegmentationOutput& segmentation,
                                                                 const std::vector<TimedEmbedding>& timedEmbeddings,
                                                                 const std::vector<int64_t>& assignments,
                                                                 int64_t clusterCount);
  // One public record per timed embedding; cluster k is "S<k+1>", an embedding
  // left without a cluster "unassigned".
  static std::vector<ChunkEmbedding> buildPublicChunkEmbeddings(const std::vector<TimedEmbedding>& timedEmbeddings,
                                                                const std::vector<int64_t>& assignments,
                                                                const AppLogger& logger);
  // Writes the embeddings with their clusters as one compact JSON array to
  // `path`, replacing the file atomically. Throws
  // OfflineDiarizationError::exportFailed naming the first embedding with a
  // non-finite number before anything is written; the file system's errors
  // pass on and leave an earlier file as it was.
  static void exportEmbeddings(const std::vector<TimedEmbedding>& embeddings, const std::vector<int64_t>& assignments,
                               const std::string& path, const AppLogger& logger);
  // The seconds of a run not spent in its three measured steps: the walls of
  // both stages less segmentation, extraction and clustering, 0 when that is
  // negative or NaN.
  static double postProcessingSeconds(double prepareWallSeconds, double clusterWallSeconds, double segmentationSeconds,
                                      double embeddingExtractionSeconds, double speakerClusteringSeconds);

  // The export's text for unassigned chunk embeddings.
  static constexpr const char* unassignedSpeakerId = "unassigned";

private:
  void prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const;
  void prewarmSegmentationModel(const platform::ml::Model& model) const;
  void prewarmEmbeddingStack(const OfflineDiarizerModels& models) const;
  static void purgeDiarizerRepo(const std::filesystem::path& base);
  void install(OfflineDiarizerModels models);

  AppLogger logger_;
  OfflineDiarizerConfig config_;
  ModelLoader loader_;
  std::optional<OfflineDiarizerModels> models_;
};

}  // namespace tessaro
