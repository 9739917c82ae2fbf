#pragma once
// Centroid linkage over vector data without a distance matrix: the generic
// agglomerative algorithm with nearest-neighbour candidates kept in a binary
// min-heap, in O(N + N·D) memory.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Status codes of fastcluster_compute_centroid_linkage.
enum {
  FASTCLUSTER_OK = 0,
  FASTCLUSTER_INVALID_ARGUMENT = 1,   // null pointer, or D = 0 while N > 0
  FASTCLUSTER_SIZE_LIMIT = 2,         // N or D is 2^31 or more
  FASTCLUSTER_OUTPUT_TOO_SMALL = 3,   // fewer than 4(N-1) output doubles
  FASTCLUSTER_OUT_OF_MEMORY = 4,
  FASTCLUSTER_NAN_DISTANCE = 5,       // a squared distance came out NaN (or another standard exception)
  FASTCLUSTER_UNKNOWN_FAILURE = 255,
};

// `data`: n rows of d doubles, row-major. On success writes n-1 rows of four
// doubles to `output` in merge order: the smaller merged id, the larger, the
// distance between the two centroids, the leaf count of the new node (leaves
// are 0..n-1, row i creates node n+i). Writes nothing on failure and keeps
// no memory after the call. n = 0 and n = 1 succeed without writing.
// Never throws.
int32_t fastcluster_compute_centroid_linkage(const double* data, size_t n, size_t d, double* output,
                                             size_t outputLength);

#ifdef __cplusplus
}
#endif
