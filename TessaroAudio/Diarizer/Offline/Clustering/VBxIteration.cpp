/*
 * Runs the VBx variational iterations with Eigen over flat row-major buffers. runVBx checks the
 * sizes, optionally softens the initial responsibilities and normalises them, and scales the
 * features by the square root of the floored phi. It then repeats three updates each iteration:
 * speaker models from the responsibilities, responsibilities from the models and weights, and
 * weights from the responsibilities. It stops when the ELBO change falls below epsilon or after
 * maxIterations. reshapeGamma turns the flat T × S result into one row per frame.
 */
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"

#include <Eigen/Core>

#include <cmath>
#include <limits>

namespace tessaro {

namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;

// Natural log of 2π, the per-dimension constant of the Gaussian log-density folded into G.
constexpr double kLog2Pi = 1.8378770664093453;
// Sizes must stay below 2^31, so the products frameCount × dimension and frameCount × speakerCount
// checked next cannot overflow int64.
constexpr int64_t kInt32Limit = int64_t{1} << 31;

// Divides the row by its sum, or makes it uniform when the sum is not a
// positive finite number.
void normalizeRow(Eigen::Ref<Eigen::RowVectorXd> row, double uniform) {
  const double sum = row.sum();
  if (sum > 0 && std::isfinite(sum)) {
    row /= sum;
  } else {
    row.setConstant(uniform);
  }
}

// Reads row[0] unconditionally, so the row must be non-empty; every caller passes S columns with S
// ≥ 1.
double rowMaximum(const Eigen::Ref<const Eigen::RowVectorXd>& row) {
  double maximum = row[0];
  for (Eigen::Index k = 1; k < row.size(); ++k) {
    if (row[k] > maximum) maximum = row[k];
  }
  return maximum;
}

}  // namespace

VBxClustering::CoreResult VBxClustering::runVBx(const std::vector<double>& features, int64_t frameCount,
                                                int64_t dimension, const std::vector<double>& phi,
                                                const std::vector<double>& initialGamma, int64_t speakerCount,
                                                int64_t maxIterations, double epsilon, double Fa, double Fb,
                                                double initSmoothing) {
  if (frameCount >= kInt32Limit) throw ASRError::processingFailed("VBx frame count exceeds supported range");
  if (speakerCount >= kInt32Limit) throw ASRError::processingFailed("VBx speaker count exceeds supported range");
  if (dimension >= kInt32Limit) throw ASRError::processingFailed("VBx feature dimension exceeds supported range");
  // The buffers must hold what the sizes promise: nothing is read past them.
  if (frameCount < 0 || speakerCount < 1 || dimension < 0 ||
      static_cast<int64_t>(features.size()) < frameCount * dimension ||
      static_cast<int64_t>(initialGamma.size()) < frameCount * speakerCount ||
      static_cast<int64_t>(phi.size()) < dimension) {
    throw ASRError::processingFailed("VBx buffers do not match the frame count, speaker count and dimension");
  }
  const Eigen::Index T = frameCount;
  const Eigen::Index S = speakerCount;
  const Eigen::Index D = dimension;
  // The fallback value of every responsibility row and of pi, e.g. S = 4 gives 0.25.
  const double uniform = 1.0 / static_cast<double>(S);

  // Every buffer of the loop is allocated here, once.
  RowMatrix gamma = Eigen::Map<const RowMatrix>(initialGamma.data(), T, S);
  RowMatrix rho(T, D);
  Vector G(T);
  Vector pi = Vector::Constant(S, uniform);
  Vector ones = Vector::Ones(T);
  Vector Ns(S);
  RowMatrix invL(S, D);
  RowMatrix alpha(S, D);
  RowMatrix gammaRho(S, D);
  Vector q(S);
  RowMatrix logp(T, S);
  Eigen::RowVectorXd logPrior(S);
  Eigen::RowVectorXd row(S);

  // A non-negative smoothing turns each row into a softmax of gamma × initSmoothing, and
  // subtracting the maximum keeps exp from overflowing. For example, row [1, 0] with smoothing 7
  // gives [0, -7], then [1, e^-7], then about [0.9991, 0.0009]. A negative value keeps the given
  // rows.
  if (initSmoothing >= 0) {
    for (Eigen::Index t = 0; t < T; ++t) {
      row = gamma.row(t) * initSmoothing;
      row = (row.array() - rowMaximum(row)).exp();
      normalizeRow(row, uniform);
      gamma.row(t) = row;
    }
  }
  // Makes every row sum to 1, or uniform where its sum is not a positive finite number, such as an
  // all-zero row.
  for (Eigen::Index t = 0; t < T; ++t) normalizeRow(gamma.row(t), uniform);

  Eigen::RowVectorXd flooredPhi(D);
  // The floor keeps phi positive for the square root here and the products below.
  for (Eigen::Index k = 0; k < D; ++k) flooredPhi[k] = phi[k] <= 1e-12 ? 1e-12 : phi[k];
  const Eigen::Map<const RowMatrix> X(features.data(), T, D);
  // rho is X with column k scaled by √phi[k]; G holds each frame's -½(‖x‖² + D·log 2π).
  rho = X.array().rowwise() * flooredPhi.array().sqrt();
  G = -0.5 * (X.rowwise().squaredNorm().array() + static_cast<double>(D) * kLog2Pi);

  const double ratio = Fa / Fb;
  std::vector<double> elbos;
  double previous = 0;
  for (int64_t iteration = 0; iteration < maxIterations; ++iteration) {
    // Soft counts: Ns[s] is the column sum of gamma, the expected number of frames of speaker s.
    Ns.noalias() = gamma.transpose() * ones;
    for (Eigen::Index s = 0; s < S; ++s) {
      for (Eigen::Index k = 0; k < D; ++k) {
        // J is the diagonal posterior precision 1 + (Fa/Fb)·Ns·phi, and invL is its inverse,
        // capped at 1e12. For example, ratio 0.5, Ns 10 and phi 2 give J = 11 and invL ≈ 0.0909.
        const double J = ratio * Ns[s] * flooredPhi[k] + 1;
        invL(s, k) = J <= 1e-12 ? 1e12 : 1.0 / J;
      }
    }
    gammaRho.noalias() = gamma.transpose() * rho;
    // alpha is each speaker's posterior mean: (Fa/Fb)·invL times the responsibility-weighted sum
    // of rho.
    alpha = ratio * invL.cwiseProduct(gammaRho);
    // q[s] = Σ_k phi[k]·(invL + alpha²), the expected squared norm of the speaker model.
    q = ((invL.array() + alpha.array().square()).rowwise() * flooredPhi.array()).rowwise().sum();
    logp.noalias() = rho * alpha.transpose();
    // logp(t, s) = Fa·(rho_t·alpha_s − q_s/2 + G_t).
    logp = Fa * ((logp.rowwise() - 0.5 * q.transpose()).colwise() + G);
    // Weights are floored at 1e-8 so a speaker whose weight reached 0 gets a finite log prior
    // instead of -inf.
    for (Eigen::Index s = 0; s < S; ++s) logPrior[s] = std::log(pi[s] > 1e-8 ? pi[s] : 1e-8);

    double logLikelihood = 0;
    // A log-sum-exp over each row gives the new responsibilities and adds max + log(sum) to the
    // log-likelihood. A row whose exp-sum is not positive and finite becomes uniform and adds only
    // its maximum.
    for (Eigen::Index t = 0; t < T; ++t) {
      row = logp.row(t) + logPrior;
      const double maximum = rowMaximum(row);
      row = (row.array() - maximum).exp();
      const double sum = row.sum();
      if (sum > 0 && std::isfinite(sum)) {
        gamma.row(t) = row / sum;
        logLikelihood += maximum + std::log(sum);
      } else {
        gamma.row(t).setConstant(uniform);
        logLikelihood += maximum;
      }
    }
    // The new weights are the column sums of gamma normalised to sum 1, or uniform when that total
    // is not a positive finite number.
    pi.noalias() = gamma.transpose() * ones;
    const double total = pi.sum();
    if (total > 0 && std::isfinite(total)) {
      pi /= total;
    } else {
      pi.setConstant(uniform);
    }

    // ELBO = log-likelihood + (Fb/2)·Σ over S × D of (log invL − invL − alpha² + 1).
    const double elbo = logLikelihood + (Fb / 2) * (invL.array().log().sum() - invL.sum() -
                                                    alpha.squaredNorm() + static_cast<double>(S * D));
    elbos.push_back(elbo);
    // Stopping is tested from the second iteration on, so elbos holds one entry per iteration run.
    // With maxIterations ≤ 0 the loop never runs: gamma is the normalised initial rows and pi
    // stays uniform.
    if (iteration > 0 && std::abs(elbo - previous) < epsilon) break;
    previous = elbo;
  }

  CoreResult result;
  // gamma is row-major, so its storage order is already the flat T × S layout.
  result.gamma.assign(gamma.data(), gamma.data() + gamma.size());
  result.pi.assign(pi.data(), pi.data() + pi.size());
  result.elbos = std::move(elbos);
  return result;
}

std::vector<std::vector<double>> VBxClustering::reshapeGamma(const std::vector<double>& gamma, int64_t frameCount,
                                                            int64_t speakerCount) {
  // Each row copies speakerCount values starting at offset t × speakerCount, so gamma must hold
  // frameCount × speakerCount values.
  std::vector<std::vector<double>> rows(static_cast<size_t>(frameCount));
  for (int64_t t = 0; t < frameCount; ++t) {
    rows[t].assign(gamma.begin() + t * speakerCount, gamma.begin() + (t + 1) * speakerCount);
  }
  return rows;
}

}  // namespace tessaro
