#pragma once
// A binary min-heap of node ids ordered by an external key table, with the
// slot of every id kept so that any id can be removed or replaced in place.
// Equal keys never move, and between equal children the left one is taken,
// so the merge order is fixed even where distances tie.

#include <cstdint>
#include <vector>

namespace fastcluster {

class binary_min_heap {
public:
  // Holds ids 1..count in id order and builds the heap over them. `keys` is
  // indexed by id and must outlive the heap; `idCapacity` bounds every id.
  binary_min_heap(const std::vector<double>& keys, int64_t count, int64_t idCapacity);

  int64_t top() const { return slots_[0]; }
  // Restores order after the key of `id` grew.
  void siftDownId(int64_t id) { siftDown(position_[id]); }
  // Takes `id` out: the last id fills its slot.
  void remove(int64_t id);
  // `newId` takes the slot of `oldId` with `key` as its key.
  void replace(int64_t oldId, int64_t newId, double key, std::vector<double>& keys);

private:
  double key(int64_t slot) const { return keys_[slots_[slot]]; }
  void swapSlots(int64_t a, int64_t b);
  void siftDown(int64_t slot);
  void siftUp(int64_t slot);
  void siftAfterChange(int64_t slot, double oldKey);

  const std::vector<double>& keys_;
  std::vector<int64_t> slots_;     // heap slot -> node id
  std::vector<int64_t> position_;  // node id -> heap slot
  int64_t size_;
};

}  // namespace fastcluster
