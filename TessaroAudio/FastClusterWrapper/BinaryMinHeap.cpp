/*
 * Every swap updates slots_ and position_ together so they stay inverse to each other. That way
 * the slot of any id is found in constant time for removal and replacement.
 */
#include "TessaroAudio/FastClusterWrapper/BinaryMinHeap.h"

#include <utility>

namespace fastcluster {

binary_min_heap::binary_min_heap(const std::vector<double>& keys, int64_t count, int64_t idCapacity)
    : keys_(keys), slots_(count), position_(idCapacity), size_(count) {
  for (int64_t slot = 0; slot < count; ++slot) {
    // Ids start at 1, so slot k holds id k + 1 and id 0 is never in the heap.
    slots_[slot] = slot + 1;
    position_[slot + 1] = slot;
  }
  // Bottom-up build: sifting down every parent, from the last one back to the root, orders the
  // heap in linear time.
  for (int64_t slot = count / 2 - 1; slot >= 0; --slot) siftDown(slot);
}

void binary_min_heap::swapSlots(int64_t a, int64_t b) {
  std::swap(slots_[a], slots_[b]);
  position_[slots_[a]] = a;
  position_[slots_[b]] = b;
}

void binary_min_heap::siftDown(int64_t slot) {
  for (;;) {
    const int64_t left = 2 * slot + 1;
    const int64_t right = left + 1;
    if (left >= size_) return;
    int64_t next;
    // A child moves up only when strictly smaller, so equal keys stay put. The right child wins
    // only when it is strictly smaller than the left one.
    if (key(left) >= key(slot)) {
      if (right < size_ && key(right) < key(slot)) {
        next = right;
      } else {
        return;
      }
    } else {
      next = right < size_ && key(right) < key(left) ? right : left;
    }
    swapSlots(slot, next);
    slot = next;
  }
}

void binary_min_heap::siftUp(int64_t slot) {
  while (slot > 0) {
    const int64_t parent = (slot - 1) / 2;
    if (!(key(slot) < key(parent))) return;
    swapSlots(slot, parent);
    slot = parent;
  }
}

void binary_min_heap::siftAfterChange(int64_t slot, double oldKey) {
  // A key that stayed the same or shrank can only conflict with its parent; a key that grew can
  // only conflict with its children.
  if (key(slot) <= oldKey) {
    siftUp(slot);
  } else {
    siftDown(slot);
  }
}

void binary_min_heap::remove(int64_t id) {
  const int64_t slot = position_[id];
  --size_;
  if (slot == size_) return;
  slots_[slot] = slots_[size_];
  position_[slots_[slot]] = slot;
  // Compares against the removed id's key: the id moved in from the last slot may be smaller and
  // rise, or larger and sink.
  siftAfterChange(slot, keys_[id]);
}

void binary_min_heap::replace(int64_t oldId, int64_t newId, double key, std::vector<double>& keys) {
  const int64_t slot = position_[oldId];
  // The new key is compared with oldId's key to choose the sift direction. It is written to `keys`
  // before sifting, so `keys` must be the table the heap reads, as it is in the linkage.
  const double oldKey = keys[oldId];
  slots_[slot] = newId;
  position_[newId] = slot;
  keys[newId] = key;
  siftAfterChange(slot, oldKey);
}

}  // namespace fastcluster
