#pragma once
// Projects 256-value speaker embeddings into the 128-value PLDA space ("rho")
// with the compiled PLDA model, in batches of at most 32, and carries the
// PLDA psi vector VBx uses.
//
// A value; copies share the model and one memory optimizer (whose warm-up
// buffer only ever holds zeros, so concurrent calls may share it). Calls
// block the caller.

#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaro {

class PLDATransform {
public:
  static constexpr int64_t embeddingDimension = 256;
  static constexpr int64_t rhoDimension = 128;
  static constexpr int64_t maxBatchSize = 32;

  PLDATransform(std::shared_ptr<platform::ml::Model> pldaRhoModel, std::vector<double> psi);

  const std::vector<double>& phiParameters() const { return psi_; }
  const std::shared_ptr<platform::ml::Model>& pldaRhoModel() const { return pldaRhoModel_; }

  // One row of 128 doubles per embedding, in input order. Checks every
  // length first (invalidConfiguration "Expected 256-dim embeddings, got N"),
  // warms the model on zeros (a failure is logged and ignored), then runs
  // batches of up to 32, checking `cancellation` before each (throws
  // platform::CancellationError; finished rows are dropped). Prediction
  // errors pass through; an output without "rho" or with fewer than m × 128
  // values fails with processingFailed.
  std::vector<std::vector<double>> transform(const std::vector<std::vector<float>>& embeddings,
                                             const platform::CancellationToken& cancellation = {}) const;
  // The 128 values of one embedding (invalidConfiguration "Expected 256-dim
  // embedding, got N" for another length).
  std::vector<double> transform(const std::vector<float>& embedding,
                                const platform::CancellationToken& cancellation = {}) const;

  // Cosine similarity of two rho vectors; 0 unless a has 128 values and b as
  // many, and 0 when either norm is 0.
  static double score(const std::vector<double>& a, const std::vector<double>& b);

private:
  std::vector<std::vector<double>> transformBatch(std::span<const std::vector<float>> slice) const;
  void performWarmup() const;

  std::shared_ptr<platform::ml::Model> pldaRhoModel_;
  std::vector<double> psi_;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
  AppLogger logger_;
};

}  // namespace tessaro
