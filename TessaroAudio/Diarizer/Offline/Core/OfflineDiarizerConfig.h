#pragma once
// Settings of the offline diarization pipeline: seven groups with their
// presets, flat accessors over the most used fields, the derived sample
// counts and validation.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

struct OfflineDiarizerConfig {
  // Whether an earlier embedding of the same local speaker slot may be reused
  // for a similar mask: `none` always computes; `maskSimilarity` reuses once
  // the new mask's similarity reaches the threshold.
  struct EmbeddingSkipStrategy {
    static EmbeddingSkipStrategy none() { return {}; }
    static EmbeddingSkipStrategy maskSimilarity(float threshold) { return {threshold}; }
    // The threshold of maskSimilarity; absent for none.
    std::optional<float> maskSimilarityThreshold;
    bool operator==(const EmbeddingSkipStrategy&) const = default;
  };

  struct Segmentation {
    double windowDurationSeconds = 10.0;
    int64_t sampleRate = 16000;
    double minDurationOn = 0.0;
    double minDurationOff = 0.0;
    double stepRatio = 0.2;
    float speechOnsetThreshold = 0.5f;
    float speechOffsetThreshold = 0.5f;
    static const Segmentation community;
    bool operator==(const Segmentation&) const = default;
  };

  struct Embedding {
    int64_t batchSize = 32;
    bool excludeOverlap = true;
    double minSegmentDurationSeconds = 1.0;
    EmbeddingSkipStrategy skipStrategy = EmbeddingSkipStrategy::none();
    static const Embedding community;
    bool operator==(const Embedding&) const = default;
  };

  struct Clustering {
    double threshold = 0.6;
    double warmStartFa = 0.07;
    double warmStartFb = 0.8;
    std::optional<int64_t> minSpeakers;
    std::optional<int64_t> maxSpeakers;
    std::optional<int64_t> numSpeakers;
    bool constrainedAssignment = true;
    static const Clustering community;
    bool operator==(const Clustering&) const = default;
  };

  struct VBx {
    int64_t maxIterations = 20;
    double convergenceTolerance = 1e-4;
    static const VBx community;
    bool operator==(const VBx&) const = default;
  };

  struct PostProcessing {
    double minGapDurationSeconds = 0.1;
    bool exclusiveSegments = true;
    static const PostProcessing community;
    bool operator==(const PostProcessing&) const = default;
  };

  struct ZeroVoteReembed {
    bool enabled = false;
    double minDurationSeconds = 0.4;
    static const ZeroVoteReembed disabled;
    bool operator==(const ZeroVoteReembed&) const = default;
  };

  struct Export {
    std::optional<std::string> embeddingsPath;
    static const Export none;
    bool operator==(const Export&) const = default;
  };

  // The flat form of the settings most callers touch; every other field takes
  // its preset (no speaker counts, constrained assignment on, zero-vote
  // re-embedding off, no chunk embeddings in the result).
  struct Flat {
    double clusteringThreshold = 0.6;
    double Fa = 0.07;
    double Fb = 0.8;
    double windowDuration = 10.0;
    int64_t sampleRate = 16000;
    double segmentationStepRatio = 0.2;
    int64_t embeddingBatchSize = 32;
    bool embeddingExcludeOverlap = true;
    EmbeddingSkipStrategy embeddingSkipStrategy = EmbeddingSkipStrategy::none();
    double minSegmentDuration = 1.0;
    double minGapDuration = 0.1;
    bool exclusiveSegments = true;
    float speechOnsetThreshold = 0.5f;
    float speechOffsetThreshold = 0.5f;
    double segmentationMinDurationOn = 0.0;
    double segmentationMinDurationOff = 0.0;
    int64_t maxVBxIterations = 20;
    double convergenceTolerance = 1e-4;
    std::optional<std::string> embeddingExportPath;
  };

  OfflineDiarizerConfig() = default;
  OfflineDiarizerConfig(Segmentation segmentation, Embedding embedding, Clustering clustering, VBx vbx,
                        PostProcessing postProcessing, ZeroVoteReembed zeroVoteReembed, Export exportSettings,
                        bool exposeChunkEmbeddings);
  explicit OfflineDiarizerConfig(const Flat& flat);

  static const OfflineDiarizerConfig defaultConfig;

  Segmentation segmentation;
  Embedding embedding;
  Clustering clustering;
  VBx vbx;
  PostProcessing postProcessing;
  ZeroVoteReembed zeroVoteReembed;
  Export exportSettings;
  // Return the per-window embeddings in the result.
  bool exposeChunkEmbeddings = false;

  bool operator==(const OfflineDiarizerConfig&) const = default;

  // Flat accessors, each forwarding to one group field.
  double clusteringThreshold() const { return clustering.threshold; }
  void setClusteringThreshold(double value) { clustering.threshold = value; }
  double Fa() const { return clustering.warmStartFa; }
  void setFa(double value) { clustering.warmStartFa = value; }
  double Fb() const { return clustering.warmStartFb; }
  void setFb(double value) { clustering.warmStartFb = value; }
  double windowDuration() const { return segmentation.windowDurationSeconds; }
  void setWindowDuration(double value) { segmentation.windowDurationSeconds = value; }
  int64_t sampleRate() const { return segmentation.sampleRate; }
  void setSampleRate(int64_t value) { segmentation.sampleRate = value; }
  double segmentationStepRatio() const { return segmentation.stepRatio; }
  void setSegmentationStepRatio(double value) { segmentation.stepRatio = value; }
  double segmentationMinDurationOn() const { return segmentation.minDurationOn; }
  void setSegmentationMinDurationOn(double value) { segmentation.minDurationOn = value; }
  double segmentationMinDurationOff() const { return segmentation.minDurationOff; }
  void setSegmentationMinDurationOff(double value) { segmentation.minDurationOff = value; }
  float speechOnsetThreshold() const { return segmentation.speechOnsetThreshold; }
  void setSpeechOnsetThreshold(float value) { segmentation.speechOnsetThreshold = value; }
  float speechOffsetThreshold() const { return segmentation.speechOffsetThreshold; }
  void setSpeechOffsetThreshold(float value) { segmentation.speechOffsetThreshold = value; }
  int64_t embeddingBatchSize() const { return embedding.batchSize; }
  void setEmbeddingBatchSize(int64_t value) { embedding.batchSize = value; }
  bool embeddingExcludeOverlap() const { return embedding.excludeOverlap; }
  void setEmbeddingExcludeOverlap(bool value) { embedding.excludeOverlap = value; }
  EmbeddingSkipStrategy embeddingSkipStrategy() const { return embedding.skipStrategy; }
  void setEmbeddingSkipStrategy(EmbeddingSkipStrategy value) { embedding.skipStrategy = value; }
  double minSegmentDuration() const { return embedding.minSegmentDurationSeconds; }
  void setMinSegmentDuration(double value) { embedding.minSegmentDurationSeconds = value; }
  int64_t maxVBxIterations() const { return vbx.maxIterations; }
  void setMaxVBxIterations(int64_t value) { vbx.maxIterations = value; }
  double convergenceTolerance() const { return vbx.convergenceTolerance; }
  void setConvergenceTolerance(double value) { vbx.convergenceTolerance = value; }
  double minGapDuration() const { return postProcessing.minGapDurationSeconds; }
  void setMinGapDuration(double value) { postProcessing.minGapDurationSeconds = value; }
  bool exclusiveSegments() const { return postProcessing.exclusiveSegments; }
  void setExclusiveSegments(bool value) { postProcessing.exclusiveSegments = value; }
  const std::optional<std::string>& embeddingExportPath() const { return exportSettings.embeddingsPath; }
  void setEmbeddingExportPath(std::optional<std::string> value) { exportSettings.embeddingsPath = std::move(value); }

  // windowDurationSeconds × sampleRate, truncated toward zero. A record that
  // skipped validate() may hold a product that is not finite or does not fit
  // 64 bits: it clamps to the 64-bit range (NaN gives 0).
  int64_t samplesPerWindow() const;
  // stepRatio × samplesPerWindow(), truncated toward zero, at least 1.
  int64_t samplesPerStep() const;

  // A copy with these bounds and no exact count; nothing else changes.
  OfflineDiarizerConfig withSpeakers(std::optional<int64_t> min, std::optional<int64_t> max) const;
  // A copy with this exact count and no bounds.
  OfflineDiarizerConfig withSpeakers(int64_t exactly) const;

  // Throws OfflineDiarizationError (invalidConfiguration or invalidBatchSize)
  // for the first rule the record breaks; a NaN never passes a rule.
  void validate() const;

  // Throws OfflineDiarizationError::invalidConfiguration with validate()'s
  // sample-count text unless the window is at least one sample and its
  // count fits 64 bits. The stages that size buffers by the window check
  // this themselves, since they may be handed a record that skipped validate().
  void requireRepresentableWindow() const;

private:
  std::string windowSampleCountText() const;
};

}  // namespace tessaro
