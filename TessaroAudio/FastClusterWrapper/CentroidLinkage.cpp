/*
 * Computes centroid linkage without a distance matrix. Each node in the heap keeps as its
 * candidate the nearest active node with a smaller id, and the heap orders these nodes by that
 * distance. Each step merges the top node with its candidate into a new node whose id is above all
 * others, so the new node is never anyone's candidate. Only candidates that were merged away go
 * stale, and they are refreshed when they reach the top. The C entry checks its arguments, runs
 * the linkage, writes the merge rows and maps each exception to a status code.
 */
#include "TessaroAudio/FastClusterWrapper/BinaryMinHeap.h"
#include "TessaroAudio/FastClusterWrapper/FastClusterWrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace fastcluster {
namespace {

// Thrown from distance() to abandon the linkage; the C entry maps it, like other std::exception
// types, to FASTCLUSTER_NAN_DISTANCE.
struct NaNDistance : std::exception {};

struct Merge {
  int64_t a;
  int64_t b;
  double squaredDistance;
};

// The points and the centroids of created nodes, member counts and the list
// of active node ids (kept in increasing id order; inactive ids have
// successor 0). Every distance is a squared Euclidean distance summed in
// component order; a NaN aborts the whole linkage.
class CentroidDissimilarity {
public:
  CentroidDissimilarity(const double* data, int64_t n, int64_t d)
      : data_(data),
        n_(n),
        d_(d),
        centroids_(static_cast<size_t>(n - 1) * static_cast<size_t>(d)),
        members_(2 * n - 1, 1),
        successor_(2 * n),
        predecessor_(2 * n) {
    // All ids 0..2n-1 are chained in order from the start. Ids of nodes not yet created lie above
    // every limit that nearestBelow scans.
    for (int64_t id = 0; id < 2 * n; ++id) {
      successor_[id] = id + 1;
      predecessor_[id] = id - 1;
    }
  }

  double distance(int64_t x, int64_t y) const {
    const double* p = point(x);
    const double* q = point(y);
    double sum = 0;
    for (int64_t k = 0; k < d_; ++k) {
      const double delta = p[k] - q[k];
      sum += delta * delta;
    }
    if (std::isnan(sum)) throw NaNDistance();
    return sum;
  }

  // Node `m` becomes the size-weighted mean of `a` and `b`.
  void merge(int64_t a, int64_t b, int64_t m) {
    const double* p = point(a);
    const double* q = point(b);
    // centroids_ holds n-1 rows, one per created id n..2n-2, so row m - n belongs to node m.
    double* out = &centroids_[static_cast<size_t>(m - n_) * static_cast<size_t>(d_)];
    const double sa = static_cast<double>(members_[a]);
    const double sb = static_cast<double>(members_[b]);
    const double total = sa + sb;
    for (int64_t k = 0; k < d_; ++k) out[k] = (p[k] * sa + q[k] * sb) / total;
    members_[m] = members_[a] + members_[b];
  }

  bool isActive(int64_t id) const { return successor_[id] != 0; }
  int64_t start() const { return start_; }
  int64_t successor(int64_t id) const { return successor_[id]; }

  void unlink(int64_t id) {
    if (id == start_) {
      start_ = successor_[id];
    } else {
      successor_[predecessor_[id]] = successor_[id];
    }
    predecessor_[successor_[id]] = predecessor_[id];
    successor_[id] = 0;
  }

  // The active id below `limit` nearest to `x` (the smallest id on ties),
  // scanning from the smallest active id.
  int64_t nearestBelow(int64_t x, int64_t limit, double& best) const {
    int64_t nearest = start_;
    best = distance(x, start_);
    for (int64_t j = successor_[start_]; j < limit; j = successor_[j]) {
      const double dist = distance(x, j);
      if (dist < best) {
        best = dist;
        nearest = j;
      }
    }
    return nearest;
  }

private:
  const double* point(int64_t id) const {
    return id < n_ ? data_ + static_cast<size_t>(id) * static_cast<size_t>(d_)
                   : &centroids_[static_cast<size_t>(id - n_) * static_cast<size_t>(d_)];
  }

  const double* data_;
  int64_t n_;
  int64_t d_;
  std::vector<double> centroids_;
  std::vector<int64_t> members_;
  std::vector<int64_t> successor_;
  std::vector<int64_t> predecessor_;
  int64_t start_ = 0;
};

std::vector<Merge> centroidLinkage(const double* data, int64_t n, int64_t d) {
  CentroidDissimilarity nodes(data, n, d);
  // Indexed by id up to 2n-3. Leaf 0 keeps infinity and never enters the heap, and the last node
  // 2n-2 never gets a candidate because the loop stops first.
  std::vector<int64_t> nearest(2 * n - 2, 0);
  std::vector<double> mindist(2 * n - 2, std::numeric_limits<double>::infinity());
  for (int64_t i = 1; i < n; ++i) {
    for (int64_t j = 0; j < i; ++j) {
      const double dist = nodes.distance(i, j);
      if (dist < mindist[i]) {
        mindist[i] = dist;
        nearest[i] = j;
      }
    }
  }
  // Leaves 1..n-1 enter the heap; leaf 0 has no smaller id to pair with.
  binary_min_heap heap(mindist, n - 1, 2 * n - 2);

  std::vector<Merge> merges;
  merges.reserve(n - 1);
  for (int64_t step = 0; step < n - 1; ++step) {
    const int64_t m = n + step;
    int64_t a = heap.top();
    // A candidate merged away is replaced lazily, only once it reaches the top;
    // its distance can only grow, so it sifts down.
    while (!nodes.isActive(nearest[a])) {
      // The scan stops below a, so the new candidate again has a smaller id.
      nearest[a] = nodes.nearestBelow(a, a, mindist[a]);
      heap.siftDownId(a);
      a = heap.top();
    }
    const int64_t b = nearest[a];
    nodes.unlink(a);
    nodes.unlink(b);
    // mindist[a] is the exact squared distance to b: b is still active, and neither centroid has
    // changed since it was measured.
    merges.push_back({a, b, mindist[a]});
    // On the last merge no other node remains, so the centroid, candidate and heap updates are
    // skipped. Earlier steps always leave an active node below m for nearestBelow to find.
    if (m == 2 * n - 2) break;
    nodes.merge(a, b, m);
    double dist;
    nearest[m] = nodes.nearestBelow(m, m, dist);
    // The heap holds every active id except the smallest one. If b was the smallest, it was never
    // in the heap, and the new smallest active id has to leave instead; otherwise b itself leaves.
    heap.remove(b >= nodes.start() ? b : nodes.start());
    // The new node m takes a's slot, keyed by the distance to its own candidate.
    heap.replace(a, m, dist, mindist);
  }
  return merges;
}

}  // namespace
}  // namespace fastcluster

extern "C" int32_t fastcluster_compute_centroid_linkage(const double* data, size_t n, size_t d, double* output,
                                                        size_t outputLength) {
  if (data == nullptr || output == nullptr) return FASTCLUSTER_INVALID_ARGUMENT;
  // n = 0 is accepted before d is checked, so d = 0 is an error only when there are points.
  if (n == 0) return FASTCLUSTER_OK;
  if (d == 0) return FASTCLUSTER_INVALID_ARGUMENT;
  constexpr size_t limit = size_t{1} << 31;
  // The bound keeps counts such as 2n and (n-1)·d well inside int64_t.
  if (n >= limit || d >= limit) return FASTCLUSTER_SIZE_LIMIT;
  if (outputLength < 4 * (n - 1)) return FASTCLUSTER_OUTPUT_TOO_SMALL;
  // With n = 1 the output check passed trivially, since 4(n-1) is 0.
  if (n == 1) return FASTCLUSTER_OK;
  try {
    const auto count = static_cast<int64_t>(n);
    const auto merges = fastcluster::centroidLinkage(data, count, static_cast<int64_t>(d));
    // Leaf counts of created nodes, to fill column 3.
    std::vector<double> size(n - 1);
    // Example with n = 3: if leaves 0 and 1 merge first, row 0 records size 2 for node 3; if node
    // 3 then merges with leaf 2, row 1 records 2 + 1 = 3.
    for (size_t row = 0; row < merges.size(); ++row) {
      const auto& merge = merges[row];
      const double sizeA = merge.a < count ? 1.0 : size[merge.a - count];
      const double sizeB = merge.b < count ? 1.0 : size[merge.b - count];
      size[row] = sizeA + sizeB;
      output[4 * row] = static_cast<double>(std::min(merge.a, merge.b));
      output[4 * row + 1] = static_cast<double>(std::max(merge.a, merge.b));
      // The linkage works in squared distances, so the root is taken only here.
      output[4 * row + 2] = std::sqrt(merge.squaredDistance);
      output[4 * row + 3] = size[row];
    }
    return FASTCLUSTER_OK;
  } catch (const std::bad_alloc&) {
    return FASTCLUSTER_OUT_OF_MEMORY;
  } catch (const std::exception&) {
    return FASTCLUSTER_NAN_DISTANCE;
  } catch (...) {
    return FASTCLUSTER_UNKNOWN_FAILURE;
  }
}
