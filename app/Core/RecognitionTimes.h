#pragma once
// How long recognition took on this computer for the user's last dictations,
// per speech model, kept in the user defaults (one key per model, the newest
// `kept` times as a JSON array of seconds). A stored value that cannot be
// read counts as no times and is replaced by the next record.

#include "app/Models/TranscriptionModel.h"
#include "platform/defaults/UserDefaults.h"

#include <optional>
#include <string>

namespace tolvane {

namespace RecognitionTimes {

inline constexpr const char* keyPrefix = "recognitionSeconds.";
inline constexpr std::size_t kept = 15;

struct Median {
  double seconds;
  std::size_t count;  // how many dictations it is the median of
  bool operator==(const Median&) const = default;
};

// Adds one dictation's recognition time; a time that is negative or not a
// number is not a time and is ignored. Never throws: a store that cannot be
// written keeps the times it had.
void record(platform::UserDefaults& defaults, TranscriptionModel model, double seconds);

// The median of the kept times, or nothing before the first.
std::optional<Median> median(const platform::UserDefaults& defaults, TranscriptionModel model);

}  // namespace RecognitionTimes

}  // namespace tolvane
