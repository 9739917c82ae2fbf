/*
 * Checks VBxClustering::refine against plainVBx, a direct loop version of the same variational
 * iteration that uses Fa 0.07, Fb 0.8 and a warm-start scale of 7.0, which the default
 * configuration is expected to match. configWith changes only the iteration cap and the tolerance.
 * Further tests pin how many ELBO values the cap and the tolerance allow, and the edge cases of
 * the warm start. Others cover the all-ones fallback for a psi of the wrong length and the
 * ASRError texts of runVBx for out-of-range sizes. The last test checks when refineWithConstraints
 * reclusters with KMeans.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/KMeansClustering.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace tessaro {
namespace {

using Rows = std::vector<std::vector<double>>;

// Final responsibilities per row and speaker, final speaker priors, and one ELBO per iteration
// run.
struct Reference {
  Rows gamma;
  std::vector<double> pi;
  std::vector<double> elbos;
};

// The iteration in plain loops, straight from its definition.
Reference plainVBx(const Rows& X, const std::vector<int64_t>& labels, std::vector<double> phi, int64_t S,
                   int64_t cap, double epsilon, double Fa, double Fb) {
  // The dimension is taken from the first row, so X must not be empty.
  const size_t T = X.size(), D = X[0].size();
  Rows gamma(T, std::vector<double>(S, 0.0));
  // Warm start: a one-hot row on the label, clamped into 0..S-1. Labels beyond the last row are
  // ignored, and rows without a label stay all zero.
  for (size_t t = 0; t < labels.size() && t < T; ++t) gamma[t][std::clamp<int64_t>(labels[t], 0, S - 1)] = 1;
  // Divides by the sum, or sets every entry to 1/S when the sum is zero or not finite.
  auto normalize = [&](std::vector<double>& row) {
    double sum = 0;
    for (double v : row) sum += v;
    for (double& v : row) v = sum > 0 && std::isfinite(sum) ? v / sum : 1.0 / S;
  };
  // A one-hot row is scaled by 7 and passed through a softmax. For S = 2 this gives e^7 / (e^7 +
  // 1), about 0.99909, on the label. An all-zero row becomes uniform.
  for (auto& row : gamma) {
    double m = -INFINITY;
    for (double& v : row) m = std::max(m, v *= 7.0);
    for (double& v : row) v = std::exp(v - m);
    normalize(row);
    normalize(row);
  }
  std::vector<double> pi(S, 1.0 / S);
  // psi is floored at 1e-12 so that its square root stays positive.
  for (double& p : phi) p = std::max(p, 1e-12);
  Rows rho(T, std::vector<double>(D));
  std::vector<double> G(T);
  // rho is each row scaled per dimension by sqrt(phi). G[t] is the log-density constant of the row
  // under a unit Gaussian, -0.5(|x|^2 + D log 2π).
  for (size_t t = 0; t < T; ++t) {
    double sum = 0;
    for (size_t k = 0; k < D; ++k) {
      rho[t][k] = X[t][k] * std::sqrt(phi[k]);
      sum += X[t][k] * X[t][k];
    }
    G[t] = -0.5 * (sum + D * std::log(2 * M_PI));
  }
  Reference out;
  double previous = 0;
  // Each iteration first uses the current gamma to compute, per speaker, the precision J, its
  // inverse invL, the mean alpha and the quadratic term q. It then replaces gamma by a softmax
  // over the log-likelihoods plus log priors.
  for (int64_t i = 0; i < cap; ++i) {
    Rows invL(S, std::vector<double>(D)), alpha(S, std::vector<double>(D));
    std::vector<double> q(S, 0.0);
    for (int64_t s = 0; s < S; ++s) {
      double Ns = 0;
      for (size_t t = 0; t < T; ++t) Ns += gamma[t][s];
      for (size_t k = 0; k < D; ++k) {
        const double J = Fa / Fb * Ns * phi[k] + 1;
        // A precision at or below 1e-12 maps to 1e12 instead of being inverted.
        invL[s][k] = J <= 1e-12 ? 1e12 : 1 / J;
        double product = 0;
        for (size_t t = 0; t < T; ++t) product += gamma[t][s] * rho[t][k];
        alpha[s][k] = Fa / Fb * invL[s][k] * product;
        q[s] += (invL[s][k] + alpha[s][k] * alpha[s][k]) * phi[k];
      }
    }
    double LL = 0;
    for (size_t t = 0; t < T; ++t) {
      std::vector<double> v(S);
      double m = -INFINITY;
      for (int64_t s = 0; s < S; ++s) {
        double dot = 0;
        for (size_t k = 0; k < D; ++k) dot += rho[t][k] * alpha[s][k];
        // The prior is floored at 1e-8 so that a speaker with no weight still has a finite log.
        v[s] = Fa * (dot - 0.5 * q[s] + G[t]) + std::log(std::max(pi[s], 1e-8));
        m = std::max(m, v[s]);
      }
      double sum = 0;
      // Subtracting the row maximum before exp keeps the largest term at 1; m + log(sum) is the
      // log-sum-exp added to LL.
      for (double& e : v) sum += (e = std::exp(e - m));
      for (int64_t s = 0; s < S; ++s) gamma[t][s] = v[s] / sum;
      LL += m + std::log(sum);
    }
    double total = 0;
    for (int64_t s = 0; s < S; ++s) {
      pi[s] = 0;
      for (size_t t = 0; t < T; ++t) pi[s] += gamma[t][s];
      total += pi[s];
    }
    // The new priors are the column totals of gamma, divided by their sum so they add up to 1.
    for (double& p : pi) p /= total;
    double regular = 0;
    for (int64_t s = 0; s < S; ++s)
      for (size_t k = 0; k < D; ++k) regular += std::log(invL[s][k]) - invL[s][k] - alpha[s][k] * alpha[s][k];
    // ELBO = LL + Fb/2 × (Σ(log invL − invL − alpha²) + S·D).
    const double elbo = LL + Fb / 2 * (regular + S * D);
    out.elbos.push_back(elbo);
    // The ELBO that meets the tolerance has already been recorded, so convergence at iteration k
    // leaves k + 1 values. No test is made on the first iteration.
    if (i > 0 && std::abs(elbo - previous) < epsilon) break;
    previous = elbo;
  }
  out.gamma = gamma;
  out.pi = pi;
  return out;
}

// Relative tolerance of 1e-9, which becomes absolute when |expected| is below 1.
void expectRelativelyNear(double actual, double expected, const std::string& what) {
  EXPECT_LE(std::abs(actual - expected), 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

// T rows around S seeded centres in D dimensions, labelled by centre with some labels wrong.
void seededProblem(uint64_t seed, size_t T, size_t D, int64_t S, Rows& X, std::vector<int64_t>& labels,
                   std::vector<double>& psi) {
  // Centres have standard deviation 2 and rows unit noise around them. About one label in five is
  // redrawn at random, and may land on the true speaker again. psi is at least 0.5.
  std::mt19937_64 generator(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Rows centres(S, std::vector<double>(D));
  for (auto& c : centres)
    for (double& v : c) v = 2 * normal(generator);
  X.assign(T, std::vector<double>(D));
  labels.assign(T, 0);
  for (size_t t = 0; t < T; ++t) {
    // Draws for the centre, the noise and the label are interleaved, so each seed fixes the whole
    // problem.
    const int64_t c = static_cast<int64_t>(generator() % S);
    for (size_t k = 0; k < D; ++k) X[t][k] = centres[c][k] + normal(generator);
    labels[t] = generator() % 5 == 0 ? static_cast<int64_t>(generator() % S) : c;
  }
  psi.assign(D, 0.0);
  for (double& p : psi) p = 0.5 + std::abs(normal(generator));
}

OfflineDiarizerConfig configWith(int64_t iterations, double tolerance) {
  OfflineDiarizerConfig config;
  config.vbx.maxIterations = iterations;
  config.vbx.convergenceTolerance = tolerance;
  return config;
}

TEST(VBxClusteringTest, MatchesThePlainLoopReference) {
  struct Case {
    size_t T, D;
    int64_t S;
    uint64_t seed;
  };
  for (const Case c : {Case{200, 32, 6, 1}, Case{50, 8, 3, 2}, Case{120, 16, 4, 3}, Case{7, 3, 2, 4}}) {
    Rows X;
    std::vector<int64_t> labels;
    std::vector<double> psi;
    seededProblem(c.seed, c.T, c.D, c.S, X, labels, psi);
    std::map<int64_t, int> distinct;
    for (int64_t l : labels) distinct[l]++;
    // The reference is given the number of distinct labels, which refine must report as
    // numClusters.
    const int64_t S = static_cast<int64_t>(distinct.size());
    const VBxOutput out = VBxClustering(configWith(20, 1e-4), psi).refine(X, labels);
    const Reference ref = plainVBx(X, labels, psi, S, 20, 1e-4, 0.07, 0.8);
    ASSERT_EQ(out.numClusters, S);
    ASSERT_EQ(out.elbos.size(), ref.elbos.size()) << "seed " << c.seed;
    for (size_t i = 0; i < ref.elbos.size(); ++i) expectRelativelyNear(out.elbos[i], ref.elbos[i], "elbo");
    for (int64_t s = 0; s < S; ++s) expectRelativelyNear(out.pi[s], ref.pi[s], "pi");
    ASSERT_EQ(out.gamma.size(), c.T);
    for (size_t t = 0; t < c.T; ++t)
      for (int64_t s = 0; s < S; ++s) expectRelativelyNear(out.gamma[t][s], ref.gamma[t][s], "gamma");
    // There is one row of hard clusters, each the argmax of the reference gamma, where max_element
    // picks the first maximum on ties. Without constraints there are no centroids and nothing is
    // adjusted.
    ASSERT_EQ(out.hardClusters.size(), 1u);
    for (size_t t = 0; t < c.T; ++t) {
      const auto& row = ref.gamma[t];
      EXPECT_EQ(out.hardClusters[0][t], std::max_element(row.begin(), row.end()) - row.begin());
    }
    EXPECT_TRUE(out.centroids.empty());
    EXPECT_FALSE(out.wasAdjusted);
  }
}

// A cap of 1 gives one ELBO. With a cap of 500 the run stops earlier: only the last difference is
// below 1e-4, so the stop comes at the first iteration that qualifies.
TEST(VBxClusteringTest, ElboCountsFollowCapAndConvergence) {
  Rows X;
  std::vector<int64_t> labels;
  std::vector<double> psi;
  seededProblem(9, 60, 8, 3, X, labels, psi);
  EXPECT_EQ(VBxClustering(configWith(1, 1e-4), psi).refine(X, labels).elbos.size(), 1u);
  const auto converged = VBxClustering(configWith(500, 1e-4), psi).refine(X, labels).elbos;
  ASSERT_GE(converged.size(), 2u);
  ASSERT_LT(converged.size(), 500u);
  const size_t k = converged.size() - 1;  // converged at iteration k: k + 1 values
  EXPECT_LT(std::abs(converged[k] - converged[k - 1]), 1e-4);
  for (size_t i = 1; i < k; ++i) EXPECT_GE(std::abs(converged[i] - converged[i - 1]), 1e-4);
  // A huge tolerance stops after the second iteration whichever way the ELBO moved.
  EXPECT_EQ(VBxClustering(configWith(50, 1e300), psi).refine(X, labels).elbos.size(), 2u);
}

TEST(VBxClusteringTest, WarmStartEdgeCases) {
  const Rows X = {{1, 0}, {0.9, 0.1}, {0, 1}, {0.1, 0.9}};
  const VBxClustering vbx(configWith(20, 1e-4), {1, 1});
  // Labels that are all 3, or no labels at all, give one cluster with prior 1, every
  // responsibility 1 and every row in cluster 0.
  for (const std::vector<int64_t>& labels : {std::vector<int64_t>{3, 3, 3, 3}, std::vector<int64_t>{}}) {
    const auto out = vbx.refine(X, labels);
    EXPECT_EQ(out.numClusters, 1);
    EXPECT_EQ(out.pi, std::vector<double>{1.0});
    for (const auto& row : out.gamma) EXPECT_EQ(row, std::vector<double>{1.0});
    EXPECT_EQ(out.hardClusters, (std::vector<std::vector<int64_t>>{{0, 0, 0, 0}}));
  }
  // Labels {0, 5}: two speakers, 5 clamped to speaker 1; labels past the last row are ignored.
  const auto clamped = VBxClustering(configWith(1, 1e-4), {1, 1}).refine(X, {0, 0, 5, 5, 5, 5, 9});
  EXPECT_EQ(clamped.numClusters, 2);
  EXPECT_EQ(clamped.hardClusters, (std::vector<std::vector<int64_t>>{{0, 0, 1, 1}}));
  // No rows give an empty gamma. Rows of width zero give no clusters and no hard clusters, even
  // with labels present.
  EXPECT_TRUE(vbx.refine({}, {}).gamma.empty());
  const auto emptyRows = vbx.refine({{}, {}}, {0, 1});
  EXPECT_EQ(emptyRows.numClusters, 0);
  EXPECT_TRUE(emptyRows.hardClusters.empty());
}

// An empty psi does not match the 6-dimensional rows, so the result must equal one from an
// all-ones psi, and the fallback must be logged.
TEST(VBxClusteringTest, PsiOfTheWrongLengthFallsBackToOnes) {
  auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  Rows X;
  std::vector<int64_t> labels;
  std::vector<double> psi;
  seededProblem(4, 40, 6, 2, X, labels, psi);
  const auto fallback = VBxClustering(configWith(5, 1e-4), {}).refine(X, labels);
  const auto ones = VBxClustering(configWith(5, 1e-4), std::vector<double>(6, 1.0)).refine(X, labels);
  platform::setSystemLog(std::make_shared<platform::SyslogSink>());
  EXPECT_EQ(fallback, ones);
  EXPECT_TRUE(log->contains("PLDA psi dimension (0) mismatches rho dimension (6); falling back to identity"));
}

// Each size at 2^31 must be refused with its own text. When all three are too large, the frame
// count is reported first. Sizes in range with empty buffers fail the buffer check. ADD_FAILURE
// runs only when nothing was thrown.
TEST(VBxClusteringTest, CoreRefusesSizesBeyond32Bits) {
  const int64_t big = int64_t{1} << 31;
  const std::vector<double> none;
  const std::vector<std::pair<std::array<int64_t, 3>, const char*>> cases = {
      {{big, 1, 1}, "ASR processing failed: VBx frame count exceeds supported range"},
      {{1, big, 1}, "ASR processing failed: VBx speaker count exceeds supported range"},
      {{1, 1, big}, "ASR processing failed: VBx feature dimension exceeds supported range"},
      {{big, big, big}, "ASR processing failed: VBx frame count exceeds supported range"},
      {{2, 1, 3}, "ASR processing failed: VBx buffers do not match the frame count, speaker count and dimension"},
  };
  for (const auto& [sizes, text] : cases) {
    try {
      // sizes[2] is passed as the dimension and sizes[1] as the speaker count, which matches the
      // order of the case texts.
      VBxClustering::runVBx(none, sizes[0], sizes[2], none, none, sizes[1], 1, 1e-4, 0.07, 0.8, 7.0);
      ADD_FAILURE() << text;
    } catch (const ASRError& error) {
      EXPECT_STREQ(error.what(), text);
    }
  }
}

// The rows for VBx are one-hot vectors scaled to 40, with noise of standard deviation 0.05. The
// training embeddings are unit one-hot vectors with the same noise. The assertion requires plain
// refine to find all 6 speakers first.
TEST(VBxClusteringTest, SpeakerCountConstraintsReclusterOnlyOutsideTheBounds) {
  // Six well-separated speakers, each seeded with its own label.
  std::mt19937_64 generator(17);
  std::normal_distribution<double> normal(0.0, 0.05);
  Rows rho, training;
  std::vector<int64_t> labels;
  for (int t = 0; t < 60; ++t) {
    const int speaker = t % 6;
    std::vector<double> row(6, 0.0), embedding(6, 0.0);
    row[speaker] = 40;
    embedding[speaker] = 1;
    for (double& v : row) v += normal(generator);
    for (double& v : embedding) v += normal(generator);
    rho.push_back(row);
    training.push_back(embedding);
    labels.push_back(speaker);
  }
  const VBxClustering vbx(configWith(20, 1e-4), std::vector<double>(6, 1.0));
  ASSERT_EQ(vbx.refine(rho, labels).assignedClusterCount(), 6);

  // Six clusters are above the maximum of 4. The hard labels must then come from a KMeans run with
  // these settings on the training embeddings (4 clusters, 100 iterations, 10 starts, seed 0),
  // while gamma stays as refine made it.
  const auto lowered = vbx.refineWithConstraints(rho, training, labels, SpeakerCountConstraints{std::nullopt, 2, 4});
  EXPECT_TRUE(lowered.wasAdjusted);
  EXPECT_EQ(lowered.originalClusterCount, 6);
  EXPECT_EQ(lowered.numClusters, 4);
  EXPECT_EQ(lowered.centroids.size(), 4u);
  const auto expectedLabels = KMeansClustering::clusterWithCentroidsNInit(training, 4, 100, 10, 0).clusters;
  EXPECT_EQ(lowered.hardClusters, std::vector<std::vector<int64_t>>{expectedLabels});
  EXPECT_EQ(lowered.gamma, vbx.refine(rho, labels).gamma);

  const std::vector<int64_t> oneLabel(60, 0);
  // A single label gives one cluster, which is below the minimum of 2, so the count is raised to
  // 2.
  const auto raised = vbx.refineWithConstraints(rho, training, oneLabel, SpeakerCountConstraints{std::nullopt, 2, 4});
  EXPECT_EQ(raised.originalClusterCount, 1);
  EXPECT_EQ(raised.numClusters, 2);

  // Bounds of 3 to 6 contain the 6 clusters found, so the output must equal plain refine, as it
  // must when no constraints are given.
  const auto untouched = vbx.refineWithConstraints(rho, training, labels, SpeakerCountConstraints{std::nullopt, 3, 6});
  EXPECT_FALSE(untouched.wasAdjusted);
  EXPECT_EQ(untouched, vbx.refine(rho, labels));
  EXPECT_EQ(vbx.refineWithConstraints(rho, training, labels, std::nullopt), vbx.refine(rho, labels));
}

}  // namespace
}  // namespace tessaro
