/*
 * Checks RecognitionTimes, which keeps recent recognition durations per transcription model in
 * user defaults and reports their median. The second field of Median is the number of samples the
 * median was taken from; an empty optional means nothing usable is stored.
 */
#include "app/Core/RecognitionTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

const TranscriptionModel parakeet = TranscriptionModel::parakeetV3;

TEST(RecognitionTimes, TheMedianOfTheNewestTimesPerModel) {
  platform::InMemoryUserDefaults defaults;
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), std::nullopt);
  RecognitionTimes::record(defaults, parakeet, 3);
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), (RecognitionTimes::Median{3, 1}));
  RecognitionTimes::record(defaults, parakeet, 1);
  // With 3 and 1 stored the median is (1 + 3) / 2 = 2; adding 40 gives 1, 3, 40 and a median of 3.
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), (RecognitionTimes::Median{2, 2})) << "even: the mean of two";
  RecognitionTimes::record(defaults, parakeet, 40);
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), (RecognitionTimes::Median{3, 3})) << "an outlier moves nothing";
  EXPECT_EQ(RecognitionTimes::median(defaults, TranscriptionModel::baseEN), std::nullopt) << "each model its own";

  // Only the newest are kept: fifteen slow ones push the early ones out.
  for (int i = 0; i < 15; ++i) RecognitionTimes::record(defaults, parakeet, 9);
  // The count equals `kept` rather than eighteen, so only the newest `kept` entries stay, and with
  // them all nines the median is 9.
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), (RecognitionTimes::Median{9, RecognitionTimes::kept}));
}

TEST(RecognitionTimes, WhatIsNotATimeIsNeitherKeptNorRead) {
  platform::InMemoryUserDefaults defaults;
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // A negative, NaN or infinite time is refused at record time, so the store stays empty.
    RecognitionTimes::record(defaults, parakeet, bad);
  }
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), std::nullopt);

  const std::string key = std::string(RecognitionTimes::keyPrefix) + "parakeet-tdt-0.6b-v3";
  // Writes bad values straight under the model's key: non-JSON, an object, a mixed array and an
  // array with a negative number each read as no median.
  for (const char* stored : {"not json", "{\"a\":1}", "[1, \"two\"]", "[1, -2]"}) {
    defaults.setString(key, stored);
    EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), std::nullopt) << stored;
  }
  // A valid record replaces the unreadable stored value, giving 1.5 from one sample.
  RecognitionTimes::record(defaults, parakeet, 1.5);
  EXPECT_EQ(RecognitionTimes::median(defaults, parakeet), (RecognitionTimes::Median{1.5, 1})) << "replaced";
}

}  // namespace
}  // namespace tolvane
