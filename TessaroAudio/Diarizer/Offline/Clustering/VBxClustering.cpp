/*
 * Refines a first-pass clustering with VBx. The features are packed row-major into a T × D buffer,
 * and the warm-start labels become one-hot responsibilities over S columns. runVBx then runs with
 * psi, or all ones when psi has the wrong length. The hard labels are the argmax of each gamma
 * row. The constrained entry point replaces those labels with k-means at the nearest bound, but
 * only when the count of assigned clusters falls outside the resolved bounds.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/KMeansClustering.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>

namespace tessaro {

namespace {

// Smoothing of the one-hot warm start before the first iteration.
constexpr double kInitialSmoothing = 7.0;
// Re-clustering when a speaker count is imposed.
constexpr int64_t kKMeansIterations = 100;
// Ten starts from a fixed base seed keep the re-clustering repeatable.
constexpr int64_t kKMeansStarts = 10;
constexpr uint64_t kKMeansBaseSeed = 0;

// Text such as "[0: 12, 3: 4]" in ascending label order, used only in the debug log.
std::string histogramText(const std::map<int64_t, int64_t>& histogram) {
  std::string text = "[";
  for (const auto& [label, count] : histogram) {
    if (text.size() > 1) text += ", ";
    text += std::to_string(label) + ": " + std::to_string(count);
  }
  return text + "]";
}

int64_t argmax(const std::vector<double>& row) {
  size_t best = 0;
  for (size_t k = 1; k < row.size(); ++k) {
    // Strict > keeps the lowest index on ties, and an empty row gives 0.
    if (row[k] > row[best]) best = k;
  }
  return static_cast<int64_t>(best);
}

}  // namespace

VBxClustering::VBxClustering(OfflineDiarizerConfig config, std::vector<double> psi)
    : config_(std::move(config)), psi_(std::move(psi)), logger_("OfflineVBx") {}

VBxOutput VBxClustering::refine(const std::vector<std::vector<double>>& rhoFeatures,
                                const std::vector<int64_t>& initialClusters) const {
  const auto T = static_cast<int64_t>(rhoFeatures.size());
  if (T == 0) return {};
  const auto D = static_cast<int64_t>(rhoFeatures[0].size());
  if (D == 0) {
    logger_.error("VBx received empty feature vectors");
    return {};
  }

  std::vector<double> phi = psi_;
  if (static_cast<int64_t>(phi.size()) != D) {
    logger_.warning("PLDA psi dimension (" + std::to_string(phi.size()) + ") mismatches rho dimension (" +
                    std::to_string(D) + "); falling back to identity");
    // An all-ones psi of length D lets the run go ahead with the identity the warning names.
    phi.assign(static_cast<size_t>(D), 1.0);
  }

  // Labels past the last row have no row to describe and are left out.
  const auto labelCount = std::min<int64_t>(static_cast<int64_t>(initialClusters.size()), T);
  std::map<int64_t, int64_t> histogram;
  for (int64_t j = 0; j < labelCount; ++j) ++histogram[initialClusters[j]];
  // S counts distinct warm-start labels, not the largest label, and is at least 1, so the gamma
  // buffer has a column even without labels.
  const int64_t S = std::max<int64_t>(static_cast<int64_t>(histogram.size()), 1);
  logger_.debug("VBx warm start clusters: " + std::to_string(S) + " histogram: " + histogramText(histogram));

  std::vector<double> X(static_cast<size_t>(T * D), 0.0);
  for (int64_t t = 0; t < T; ++t) {
    const auto& row = rhoFeatures[t];
    // Rows shorter than D stay zero-padded, and longer rows are cut to D.
    std::copy_n(row.begin(), std::min<int64_t>(D, static_cast<int64_t>(row.size())), X.begin() + t * D);
  }
  std::vector<double> initialGamma(static_cast<size_t>(T * S), 0.0);
  if (initialClusters.empty()) {
    std::fill(initialGamma.begin(), initialGamma.end(), 1.0 / static_cast<double>(S));
  } else {
    // Labels are clamped into [0, S - 1]; with labels {0, 5}, S is 2 and label 5 lands in column
    // 1. Rows past the last label keep all-zero gamma rows.
    for (int64_t j = 0; j < labelCount; ++j) initialGamma[j * S + std::clamp<int64_t>(initialClusters[j], 0, S - 1)] = 1;
  }

  CoreResult core;
  try {
    core = runVBx(X, T, D, phi, initialGamma, S, config_.vbx.maxIterations, config_.vbx.convergenceTolerance,
                  config_.clustering.warmStartFa, config_.clustering.warmStartFb, kInitialSmoothing);
  } catch (const ASRError& error) {
    logger_.error(std::string("VBx failed to prepare BLAS arguments: ") + error.what());
    // On failure the warm start is returned as gamma with uniform pi and no ELBO history, so the
    // labels fall back to the warm-start columns.
    core = {initialGamma, std::vector<double>(static_cast<size_t>(S), 1.0 / static_cast<double>(S)), {}};
  } catch (const std::bad_alloc& error) {
    // Clustering never fails: running out of memory is answered like a size error.
    logger_.error(std::string("VBx failed to prepare BLAS arguments: ") + error.what());
    core = {initialGamma, std::vector<double>(static_cast<size_t>(S), 1.0 / static_cast<double>(S)), {}};
  }

  VBxOutput output;
  output.gamma = reshapeGamma(core.gamma, T, S);
  std::vector<int64_t> labels;
  labels.reserve(static_cast<size_t>(T));
  for (const auto& row : output.gamma) labels.push_back(argmax(row));
  if (core.pi.empty()) {
    logger_.debug("VBx mixture weights unavailable");
  } else {
    const auto [low, high] = std::minmax_element(core.pi.begin(), core.pi.end());
    logger_.debug("VBx mixture weights – min: " + doubleText(*low) + ", max: " + doubleText(*high) +
                  ", count: " + std::to_string(S));
  }
  output.pi = std::move(core.pi);
  // The single label list is wrapped in an outer vector.
  output.hardClusters = {std::move(labels)};
  output.numClusters = S;
  output.elbos = std::move(core.elbos);
  return output;
}

VBxOutput VBxClustering::refineWithConstraints(const std::vector<std::vector<double>>& rhoFeatures,
                                               const std::vector<std::vector<double>>& trainingEmbeddings,
                                               const std::vector<int64_t>& initialClusters,
                                               const std::optional<SpeakerCountConstraints>& constraints) const {
  VBxOutput output = refine(rhoFeatures, initialClusters);
  if (!constraints) return output;
  const int64_t assigned = output.assignedClusterCount();
  if (constraints->minSpeakers <= assigned && assigned <= constraints->maxSpeakers) return output;
  // Too few clusters re-cluster up to minSpeakers, and too many down to maxSpeakers; with bounds
  // [2, 4] and 6 assigned, the target is 4.
  const int64_t target = assigned < constraints->minSpeakers ? constraints->minSpeakers : constraints->maxSpeakers;
  logger_.info("Speaker count " + std::to_string(assigned) + " outside bounds [" +
               std::to_string(constraints->minSpeakers) + ", " + std::to_string(constraints->maxSpeakers) +
               "]; re-clustering to " + std::to_string(target));
  // k-means runs on trainingEmbeddings rather than rhoFeatures, and only the labels, centroids and
  // count are replaced; gamma, pi and elbos stay those of the VBx run.
  auto kmeans = KMeansClustering::clusterWithCentroidsNInit(trainingEmbeddings, target, kKMeansIterations,
                                                           kKMeansStarts, kKMeansBaseSeed);
  output.hardClusters = {std::move(kmeans.clusters)};
  output.centroids = std::move(kmeans.centroids);
  output.numClusters = target;
  output.wasAdjusted = true;
  output.originalClusterCount = assigned;
  return output;
}

}  // namespace tessaro
