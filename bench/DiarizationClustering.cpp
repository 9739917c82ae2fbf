// The clustering kernels of the offline diarizer against plain peers run in
// the same program:
// - centroid linkage of 500 embeddings (D = 256) against the brute-force
//   reference that recomputes every centroid distance at each merge; 2000 and
//   5000 embeddings alone, with the peak heap use of the linkage (no N × N matrix);
// - VBx (T = 5000, D = 128, S = 10, 20 iterations) against the same iteration
//   written directly with Eigen;
// - k-means (10 starts × 100 passes, T = 5000, D = 256, k = 4) against the
//   same passes with distances from Eigen matrix products.

#include "TessaroAudio/Diarizer/Offline/Clustering/KMeansClustering.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"
#include "TessaroAudio/FastClusterWrapper/FastClusterWrapper.h"
#include "tests/TessaroAudio/Diarizer/Offline/Clustering/BruteForceLinkage.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>

namespace {

// Heap use of the program, so the linkage's peak can be reported.
std::atomic<int64_t> heapInUse{0};
// The highest value heapInUse has reached since it was last reset; LinkageAlone resets it to the
// current use before each run, so the peak minus that starting use is what the linkage alone
// added.
std::atomic<int64_t> heapPeak{0};

// Counts malloc_usable_size rather than the requested size, because operator delete only has the
// pointer and must subtract exactly the same amount. fetch_add returns the old total, so the size
// is added once more to get the new total. compare_exchange_weak reloads peak when it fails, so
// the loop ends once this thread has stored its total or another thread has stored a larger one.
void countAllocation(void* pointer) {
  const auto now = heapInUse.fetch_add(static_cast<int64_t>(malloc_usable_size(pointer))) +
                   static_cast<int64_t>(malloc_usable_size(pointer));
  int64_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// Replaces the global throwing operator new, which the default array forms also reach. A zero-byte
// request becomes one byte so that each new still yields its own non-null pointer. A failed malloc
// throws, as the standard requires.
void* operator new(std::size_t size) {
  void* pointer = std::malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  countAllocation(pointer);
  return pointer;
}
// Mirrors countAllocation: the usable size is read before free, while the pointer is still valid.
// A null pointer changes nothing.
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  heapInUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(pointer)));
  std::free(pointer);
}
// Sized deallocation forwards here, so it also lowers the count.
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace tessaro;
using Clock = std::chrono::steady_clock;
using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Unit rows around a few centres, as the manager hands them over.
std::vector<double> unitRows(int64_t n, int64_t d, uint64_t seed) {
  // The rows are scaled to unit Euclidean length below, so their dot products are cosines.
  auto rows = testing::clusteredRows(n, d, 8, 0.5, seed);
  for (int64_t i = 0; i < n; ++i) {
    double sum = 0;
    for (int64_t k = 0; k < d; ++k) sum += rows[i * d + k] * rows[i * d + k];
    for (int64_t k = 0; k < d; ++k) rows[i * d + k] /= std::sqrt(sum);
  }
  return rows;
}

void LinkageAgainstBruteForce(benchmark::State& state) {
  const int64_t n = 500, d = 256;
  const auto rows = unitRows(n, d, 1);
  // Holds four values per merge, and n points take n − 1 merges: 500 rows need 1996 doubles.
  std::vector<double> out(4 * (n - 1));
  double ours = 0, peer = 0;
  // Both run on the same rows in each iteration. speed_ratio is brute force over linkage, so a
  // value above 1 means the linkage is faster.
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(fastcluster_compute_centroid_linkage(rows.data(), n, d, out.data(), out.size()));
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    benchmark::DoNotOptimize(testing::bruteForceCentroidLinkage(rows, n, d));
    peer += seconds(Clock::now() - start);
  }
  state.counters["linkage_ms"] = ours / double(state.iterations()) * 1e3;
  state.counters["brute_force_ms"] = peer / double(state.iterations()) * 1e3;
  state.counters["speed_ratio"] = peer / ours;
}
BENCHMARK(LinkageAgainstBruteForce)->Iterations(2)->Unit(benchmark::kMillisecond);

void LinkageAlone(benchmark::State& state) {
  const int64_t n = state.range(0), d = 256;
  const auto rows = unitRows(n, d, 2);
  std::vector<double> out(4 * (n - 1));
  int64_t peak = 0;
  for (auto _ : state) {
    // Starting from the current use leaves out rows, out and the framework's own allocations.
    const int64_t before = heapInUse.load();
    heapPeak.store(before);
    benchmark::DoNotOptimize(fastcluster_compute_centroid_linkage(rows.data(), n, d, out.data(), out.size()));
    peak = std::max(peak, heapPeak.load() - before);
  }
  state.counters["peak_heap_MB"] = double(peak) / 1e6;
  // Reference sizes in bytes. For n = 5000 the input is 5000 × 256 × 8 = 10.24 MB, and a full
  // distance matrix would be 5000 × 5000 × 8 = 200 MB, the figure peak_heap_MB is compared with.
  state.counters["input_MB"] = double(n * d * 8) / 1e6;
  state.counters["n_by_n_matrix_MB"] = double(n * n * 8) / 1e6;
}
BENCHMARK(LinkageAlone)->Arg(2000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The VBx iteration as one would write it directly in Eigen.
double eigenVBx(const RowMatrix& X, const Eigen::RowVectorXd& phi, RowMatrix gamma, int iterations, double Fa,
                double Fb) {
  // gamma is taken by value, so each call starts again from the same one-hot responsibilities.
  const Eigen::Index T = X.rows(), D = X.cols(), S = gamma.cols();
  for (Eigen::Index t = 0; t < T; ++t) {
    // A softmax of each row scaled by 7, with the maximum subtracted so exp cannot overflow. For a
    // one-hot row with S = 10, the values 0 and −7 give a weight of about 0.992 on the label and
    // 0.0009 on each other speaker.
    Eigen::RowVectorXd r = (gamma.row(t) * 7.0).array() - (gamma.row(t) * 7.0).maxCoeff();
    r = r.array().exp();
    gamma.row(t) = r / r.sum();
  }
  Eigen::VectorXd pi = Eigen::VectorXd::Constant(S, 1.0 / S);
  // With phi all ones, as in the benchmark, rho equals X.
  const RowMatrix rho = X.array().rowwise() * phi.array().sqrt();
  const Eigen::VectorXd G = -0.5 * (X.rowwise().squaredNorm().array() + D * std::log(2 * M_PI));
  double elbo = 0;
  // A fixed count with no convergence test, matching the refine configured with tolerance 0.
  for (int i = 0; i < iterations; ++i) {
    const Eigen::VectorXd Ns = gamma.colwise().sum().transpose();
    // Ns (S × 1) times phi (1 × D) gives one precision per speaker and dimension.
    const RowMatrix invL = ((Fa / Fb) * Ns * phi).array() + 1.0;
    const RowMatrix inv = invL.cwiseInverse();
    const RowMatrix alpha = (Fa / Fb) * inv.cwiseProduct(gamma.transpose() * rho);
    const Eigen::VectorXd q = ((inv.array() + alpha.array().square()).rowwise() * phi.array()).rowwise().sum();
    RowMatrix logp = Fa * (((rho * alpha.transpose()).rowwise() - 0.5 * q.transpose()).colwise() + G);
    // pi is floored at 1e-8, so a speaker whose weight has fallen to zero gets a large negative
    // prior instead of −inf.
    logp.rowwise() += pi.array().max(1e-8).log().matrix().transpose();
    // Log-sum-exp per frame: subtracting the row maximum keeps exp in range, and dividing by the
    // row sums turns the exponentials into responsibilities.
    const Eigen::VectorXd m = logp.rowwise().maxCoeff();
    gamma = (logp.colwise() - m).array().exp();
    const Eigen::VectorXd sums = gamma.rowwise().sum();
    gamma = gamma.array().colwise() / sums.array();
    pi = gamma.colwise().sum().transpose() / double(T);
    // Only the last iteration's value is returned; it serves as the result DoNotOptimize keeps.
    elbo = (m.array() + sums.array().log()).sum() +
           Fb / 2 * (inv.array().log().sum() - inv.sum() - alpha.squaredNorm() + double(S * D));
  }
  return elbo;
}

void VBxAgainstEigen(benchmark::State& state) {
  const int64_t T = 5000, D = 128, S = 10;
  std::mt19937_64 generator(3);
  std::normal_distribution<double> normal(0.0, 1.0);
  // The same frames are held twice, as nested vectors for refine and as X for the Eigen peer.
  std::vector<std::vector<double>> rho(T, std::vector<double>(D));
  std::vector<int64_t> labels(T);
  RowMatrix X(T, D), gamma = RowMatrix::Zero(T, S);
  for (int64_t t = 0; t < T; ++t) {
    labels[t] = t % S;
    gamma(t, labels[t]) = 1;
    // Each frame is shifted by 3 on every dimension whose index modulo S equals its label, which
    // gives S separable groups.
    for (int64_t k = 0; k < D; ++k) X(t, k) = rho[t][k] = normal(generator) + (k % S == labels[t] ? 3 : 0);
  }
  const Eigen::RowVectorXd phi = Eigen::RowVectorXd::Constant(D, 1.0);
  OfflineDiarizerConfig config;
  config.vbx.maxIterations = 20;
  config.vbx.convergenceTolerance = 0;  // never stops early: exactly 20 iterations
  const VBxClustering vbx(config, std::vector<double>(D, 1.0));
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(vbx.refine(rho, labels));
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    benchmark::DoNotOptimize(eigenVBx(X, phi, gamma, 20, 0.07, 0.8));
    peer += seconds(Clock::now() - start);
  }
  state.counters["vbx_ms"] = ours / double(state.iterations()) * 1e3;
  state.counters["eigen_peer_ms"] = peer / double(state.iterations()) * 1e3;
  // Unlike the linkage's speed_ratio, this is ours over peer, so a value below 1 means refine is
  // faster.
  state.counters["time_ratio"] = ours / peer;
}
BENCHMARK(VBxAgainstEigen)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same k-means passes with squared distances from one matrix product per pass.
std::vector<int64_t> eigenKMeans(const RowMatrix& rows, int64_t k, int passes, uint64_t seed) {
  const Eigen::Index n = rows.rows();
  // Seeding uses KMeansClustering's own SeededRNG: the shuffled indices supply the first k rows as
  // starting centroids.
  KMeansClustering::SeededRNG rng(seed);
  std::vector<int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  rng.shuffle(order);
  RowMatrix centroids(k, rows.cols());
  for (int64_t c = 0; c < k; ++c) centroids.row(c) = rows.row(order[c]);
  const Eigen::VectorXd rowNorms = rows.rowwise().squaredNorm();
  std::vector<int64_t> labels(n), previous(n, 0);
  for (int pass = 0; pass < passes; ++pass) {
    // The squared distance is ‖x‖² − 2x·c + ‖c‖², so the whole n × k matrix comes from one product
    // per pass.
    const RowMatrix distances =
        (((-2.0 * rows * centroids.transpose()).colwise() + rowNorms).rowwise() +
         centroids.rowwise().squaredNorm().transpose());
    for (Eigen::Index i = 0; i < n; ++i) distances.row(i).minCoeff(&labels[i]);
    // previous starts at all zeros, so a first pass that puts every row in cluster 0 stops at
    // once.
    if (labels == previous) break;
    centroids.setZero();
    std::vector<int64_t> counts(k, 0);
    for (Eigen::Index i = 0; i < n; ++i) {
      centroids.row(labels[i]) += rows.row(i);
      ++counts[labels[i]];
    }
    for (int64_t c = 0; c < k; ++c) {
      if (counts[c] > 0) centroids.row(c) /= double(counts[c]);
      else centroids.row(c) = rows.row(rng.nextBelow(n));
    }
    previous = labels;
  }
  return labels;
}

void KMeansAgainstEigenProducts(benchmark::State& state) {
  const int64_t T = 5000, D = 256, k = 4;
  const auto flat = unitRows(T, D, 4);
  std::vector<std::vector<double>> embeddings(T);
  RowMatrix rows(T, D);
  for (int64_t t = 0; t < T; ++t) {
    embeddings[t].assign(flat.begin() + t * D, flat.begin() + (t + 1) * D);
    for (int64_t d = 0; d < D; ++d) rows(t, d) = flat[t * D + d];
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(KMeansClustering::clusterWithCentroidsNInit(embeddings, k, 100, 10, 0));
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    // Ten seeds of 100 passes each, the same work as the 10 starts the clustering call is given.
    for (uint64_t seed = 0; seed < 10; ++seed) benchmark::DoNotOptimize(eigenKMeans(rows, k, 100, seed));
    peer += seconds(Clock::now() - start);
  }
  state.counters["kmeans_ms"] = ours / double(state.iterations()) * 1e3;
  state.counters["eigen_products_ms"] = peer / double(state.iterations()) * 1e3;
  state.counters["time_ratio"] = ours / peer;
}
BENCHMARK(KMeansAgainstEigenProducts)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
