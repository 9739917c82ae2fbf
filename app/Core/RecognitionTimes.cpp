/*
 * Keeps a short history of recognition durations per model in the user defaults and reports their
 * median. Both record and median load the list through stored. record appends one time, keeps only
 * the newest `kept`, and writes the list back as a JSON array. median sorts a copy of the list and
 * takes the middle.
 */
#include "app/Core/RecognitionTimes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvane::RecognitionTimes {
namespace {

std::string keyFor(TranscriptionModel model) { return keyPrefix + std::string(model.rawValue()); }

std::vector<double> stored(const platform::UserDefaults& defaults, TranscriptionModel model) {
  const std::optional<std::string> text = defaults.string(keyFor(model));
  if (!text) return {};
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<double> times;
  for (const nlohmann::json& value : parsed) {
    // One element that is not a finite, non-negative number discards the whole list, so the next
    // record starts a fresh list from that single time.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) return {};
    times.push_back(value.get<double>());
  }
  return times;
}

}  // namespace

void record(platform::UserDefaults& defaults, TranscriptionModel model, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return;
  std::vector<double> times = stored(defaults, model);
  times.push_back(seconds);
  // With 16 times after the push, the first one is erased, leaving the newest 15 in arrival order.
  if (times.size() > kept) times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(kept));
  try {
    defaults.setString(keyFor(model), nlohmann::json(times).dump());
  } catch (const std::exception&) {
    // A time that cannot be kept only leaves the speed line on the older ones.
  }
}

std::optional<Median> median(const platform::UserDefaults& defaults, TranscriptionModel model) {
  std::vector<double> times = stored(defaults, model);
  if (times.empty()) return std::nullopt;
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  // With sorted times {1, 2, 3, 9}, middle is 2 and the value is (2 + 3) / 2 = 2.5. With {1, 2,
  // 9}, middle is 1 and the value is 2.
  const double value = times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  return Median{value, times.size()};
}

}  // namespace tolvane::RecognitionTimes
