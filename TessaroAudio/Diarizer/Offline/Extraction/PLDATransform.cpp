/*
 * Maps speaker embeddings of embeddingDimension floats to rows of rhoDimension doubles through the
 * PLDA model, and scores two such rows by cosine similarity. The list transform checks every
 * length, warms the model on a pooled all-zero input, then cuts the list into slices of at most
 * maxBatchSize for transformBatch. transformBatch copies a slice into an aligned float32 array,
 * runs one prediction and splits the flat "rho" output into rows. The single-embedding transform
 * wraps its input in a one-element list and reuses that path. psi_ is only stored and handed back.
 */
#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessaro {

namespace ml = platform::ml;

// Each transform builds its own memory optimizer; later copies share it and the model through the
// shared_ptrs.
PLDATransform::PLDATransform(std::shared_ptr<ml::Model> pldaRhoModel, std::vector<double> psi)
    : pldaRhoModel_(std::move(pldaRhoModel)),
      psi_(std::move(psi)),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()),
      logger_("OfflinePLDA") {}

std::vector<std::vector<double>> PLDATransform::transform(const std::vector<std::vector<float>>& embeddings,
                                                          const platform::CancellationToken& cancellation) const {
  const auto n = static_cast<int64_t>(embeddings.size());
  // An empty list returns before warm-up, so no prediction runs at all.
  if (n == 0) return {};
  // Every length is checked before any prediction, so one bad embedding anywhere fails the call
  // before any model work.
  for (const auto& embedding : embeddings) {
    if (static_cast<int64_t>(embedding.size()) != embeddingDimension) {
      throw OfflineDiarizationError::invalidConfiguration("Expected " + std::to_string(embeddingDimension) +
                                                          "-dim embeddings, got " + std::to_string(embedding.size()));
    }
  }
  // Warm-up is best-effort: only std::exception failures are caught and logged, and the batches
  // run regardless.
  try {
    performWarmup();
  } catch (const std::exception& error) {
    logger_.debug(std::string("PLDA warmup skipped due to error: ") + error.what());
  }

  std::vector<std::vector<double>> result;
  result.reserve(static_cast<std::size_t>(n));
  // The loop has no condition of its own; the test after each batch ends it. For n = 70 the slices
  // are 0–32, 32–64 and 64–70, and 64 + 32 ≥ 70 returns after the third.
  for (int64_t start = 0;; start += maxBatchSize) {
    // Checked before each batch; a cancellation discards the rows already in result.
    cancellation.throwIfCancelled();
    const int64_t end = std::min(start + maxBatchSize, n);
    auto rows = transformBatch(std::span<const std::vector<float>>(embeddings).subspan(
        static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    for (auto& row : rows) result.push_back(std::move(row));
    if (start + maxBatchSize >= n) return result;
  }
}

std::vector<double> PLDATransform::transform(const std::vector<float>& embedding,
                                             const platform::CancellationToken& cancellation) const {
  // Checked here so the message speaks of a single embedding; the list path checks it again.
  if (static_cast<int64_t>(embedding.size()) != embeddingDimension) {
    throw OfflineDiarizationError::invalidConfiguration("Expected " + std::to_string(embeddingDimension) +
                                                        "-dim embedding, got " + std::to_string(embedding.size()));
  }
  auto rows = transform(std::vector<std::vector<float>>{embedding}, cancellation);
  // One valid embedding yields exactly one row; the guard only keeps front() off an empty vector.
  return rows.empty() ? std::vector<double>{} : std::move(rows.front());
}

std::vector<std::vector<double>> PLDATransform::transformBatch(std::span<const std::vector<float>> slice) const {
  const auto m = static_cast<int64_t>(slice.size());
  if (m == 0) return {};
  if (m > maxBatchSize) {
    throw OfflineDiarizationError::invalidBatchSize("PldaRho batch size must be <= " + std::to_string(maxBatchSize) +
                                                    ", got " + std::to_string(m));
  }
  // A fresh aligned array per batch, unlike the pooled warm-up buffer.
  const ml::MultiArray input = memoryOptimizer_->createAlignedArray({m, embeddingDimension}, ml::DataType::float32);
  float* rows = input.data<float>();
  // Rows are placed by the array's own row stride, so any padding after the 256 values of a row is
  // not written.
  const int64_t rowStride = input.strides()[0];
  for (int64_t i = 0; i < m; ++i) std::copy(slice[i].begin(), slice[i].end(), rows + i * rowStride);

  const ZeroCopyDiarizerFeatureProvider features({{"embeddings", ml::FeatureValue(input)}});
  const auto output = pldaRhoModel_->prediction(features);
  const auto rho = output.multiArray("rho");
  if (!rho) throw OfflineDiarizationError::processingFailed("PldaRho model did not produce rho output");

  // Read through the output's own element type and strides: the model may
  // answer in half precision or with padded rows.
  const int64_t expected = m * rhoDimension;
  // This guarantees the slicing below stays in bounds: m = 3 needs 384 values, and any values past
  // them are ignored.
  if (rho->count() < expected) {
    throw OfflineDiarizationError::processingFailed("PldaRho output holds " + std::to_string(rho->count()) +
                                                    " values, expected " + std::to_string(expected));
  }
  const std::vector<double> values = rho->values();
  std::vector<std::vector<double>> result(static_cast<std::size_t>(m));
  for (int64_t i = 0; i < m; ++i) {
    result[i].assign(values.begin() + i * rhoDimension, values.begin() + (i + 1) * rhoDimension);
  }
  return result;
}

void PLDATransform::performWarmup() const {
  const ml::MultiArray buffer = memoryOptimizer_->getPooledBuffer(
      "offline_plda_warmup_embedding_" + std::to_string(embeddingDimension), {1, embeddingDimension},
      ml::DataType::float32);
  buffer.fill(0.0);
  const ZeroCopyDiarizerFeatureProvider features({{"embeddings", ml::FeatureValue(buffer)}});
  (void)pldaRhoModel_->prediction(features);
}

double PLDATransform::score(const std::vector<double>& a, const std::vector<double>& b) {
  // Wrong or mismatched lengths score 0 instead of throwing.
  if (static_cast<int64_t>(a.size()) != rhoDimension || b.size() != a.size()) return 0;
  double dot = 0;
  double na = 0;
  double nb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  const double denominator = std::sqrt(na) * std::sqrt(nb);
  // A zero vector scores 0. With a = (1, 0, …) and b = (1, 1, 0, …): dot 1, norms 1 and √2, score
  // ≈ 0.707.
  return denominator <= 0 ? 0 : dot / denominator;
}

}  // namespace tessaro
