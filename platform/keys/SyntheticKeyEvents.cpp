#include "platform/keys/SyntheticKeyEvents.h"

#include <algorithm>

namespace platform {

namespace {

// A tap that never sees what was announced (its recording stopped) must not
// keep it without bound.
constexpr std::size_t pendingLimit = 4096;

}  // namespace

bool SyntheticKeyEvents::Filter::consume(unsigned keycode, bool press) {
  std::lock_guard lock(mutex_);
  const auto match = std::find(pending_.begin(), pending_.end(), std::pair{keycode, press});
  if (match == pending_.end()) return false;
  pending_.erase(pending_.begin(), match + 1);
  return true;
}

void SyntheticKeyEvents::Filter::add(unsigned keycode, bool press) {
  std::lock_guard lock(mutex_);
  if (pending_.size() == pendingLimit) pending_.pop_front();
  pending_.emplace_back(keycode, press);
}

SyntheticKeyEvents& SyntheticKeyEvents::shared() {
  static SyntheticKeyEvents events;
  return events;
}

void SyntheticKeyEvents::announce(unsigned keycode, bool press) {
  std::lock_guard lock(mutex_);
  std::erase_if(filters_, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : filters_) {
    if (auto filter = weak.lock()) filter->add(keycode, press);
  }
}

std::shared_ptr<SyntheticKeyEvents::Filter> SyntheticKeyEvents::subscribe() {
  auto filter = std::make_shared<Filter>();
  std::lock_guard lock(mutex_);
  filters_.push_back(filter);
  return filter;
}

}  // namespace platform
