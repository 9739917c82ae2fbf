#pragma once
// Second clustering pass of the offline diarizer: variational Bayes over the
// PLDA-projected embeddings refines the agglomerative labels. Each cluster is
// a speaker model with the diagonal across-class covariance psi and a mixture
// weight; every embedding gets a soft responsibility per speaker. When the
// caller's speaker-count bounds are broken, the hard labels are recomputed by
// seeded k-means on the raw embeddings.

#include "TessaroAudio/Diarizer/Offline/Clustering/SpeakerCountConstraints.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"
#include "TessaroAudio/Diarizer/Offline/Core/VBxOutput.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

class VBxClustering {
public:
  // Reads vbx.maxIterations, vbx.convergenceTolerance and the warm-start
  // factors Fa and Fb of `config`; `psi` is the PLDA model's across-class
  // variance per dimension.
  VBxClustering(OfflineDiarizerConfig config, std::vector<double> psi);

  // Rho rows (T rows of D values) and one initial label per row. Never fails:
  // empty input gives the empty output; a failed core is logged and answered
  // with the initial responsibilities and uniform weights. Labels past the
  // last row are ignored; rows shorter than D count as zero-padded.
  VBxOutput refine(const std::vector<std::vector<double>>& rhoFeatures,
                   const std::vector<int64_t>& initialClusters) const;
  // As refine; when the number of assigned speakers breaks `constraints`,
  // the hard labels and centroids come from k-means on `trainingEmbeddings`.
  VBxOutput refineWithConstraints(const std::vector<std::vector<double>>& rhoFeatures,
                                  const std::vector<std::vector<double>>& trainingEmbeddings,
                                  const std::vector<int64_t>& initialClusters,
                                  const std::optional<SpeakerCountConstraints>& constraints) const;

  struct CoreResult {
    std::vector<double> gamma;  // T × S, row-major
    std::vector<double> pi;
    std::vector<double> elbos;  // one per iteration run
  };

  // The iteration itself over flat row-major buffers: features T × D, phi D,
  // initialGamma T × S. Throws ASRError::processingFailed when T, S or D does
  // not fit 32 bits or a buffer is shorter than its sizes say, std::bad_alloc
  // when its working buffers cannot be allocated.
  static CoreResult runVBx(const std::vector<double>& features, int64_t frameCount, int64_t dimension,
                           const std::vector<double>& phi, const std::vector<double>& initialGamma,
                           int64_t speakerCount, int64_t maxIterations, double epsilon, double Fa, double Fb,
                           double initSmoothing);

  // Flat T × S to T rows of S.
  static std::vector<std::vector<double>> reshapeGamma(const std::vector<double>& gamma, int64_t frameCount,
                                                       int64_t speakerCount);

private:
  OfflineDiarizerConfig config_;
  std::vector<double> psi_;
  AppLogger logger_;
};

}  // namespace tessaro
