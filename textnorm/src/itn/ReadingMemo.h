#pragma once

// Readings already asked of a grammar, kept: the read-back asks the same
// number's words many times over (once per candidate reading, per piece
// of a run, per span), and a grammar reading costs far more than a lookup.
// `Value` is what is kept per written text (a reading, or the units it is
// compared by).
// Safe to share between threads; bounded, since a long dictation may hold
// any number of different numbers: when full it starts afresh, which keeps
// the common small numbers quickly back in.

#include <cstddef>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace textnorm::itn {

template <typename Value = std::string>
class ReadingMemo {
 public:
  explicit ReadingMemo(std::size_t capacity) : capacity_(capacity) {}

  // The reading of `written` by `read`, asked once and then kept. What
  // `read` throws reaches the caller and nothing is kept.
  template <typename Read>
  Value get(std::string_view written, Read read) {
    {
      std::shared_lock lock(mutex_);
      if (const auto it = kept_.find(written); it != kept_.end()) return it->second;
    }
    Value reading = read(written);
    std::unique_lock lock(mutex_);
    if (kept_.size() >= capacity_) kept_.clear();
    kept_.try_emplace(std::string(written), reading);
    return reading;
  }

 private:
  // Looked up by the written text as given, without copying it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::size_t capacity_;
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Value, Hash, std::equal_to<>> kept_;
};

}  // namespace textnorm::itn
