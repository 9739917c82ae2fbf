/*
 * Checks the panel model's defaults, when it shows counts and a footer, and that it announces
 * every assignment.
 */
#include "app/Overlays/TranscriptPanelModel.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TranscriptPanelModel, StartsNeutralAndShowsCountsOnlyOnceAWordWasAdded) {
  TranscriptPanelModel model;
  EXPECT_FALSE(model.showsStats());
  EXPECT_FALSE(model.showsFooter());
  EXPECT_TRUE(model.glow.get());
  EXPECT_EQ(model.fontSize.get(), 16);
  EXPECT_FALSE(model.pulseStart.get());

  // Changed words alone show neither; the footer appears for a slow note or for counts, and counts
  // need an added word.
  model.wordsChanged = 5;
  EXPECT_FALSE(model.showsStats());
  EXPECT_FALSE(model.showsFooter());
  model.slow = true;
  EXPECT_FALSE(model.showsStats());
  EXPECT_TRUE(model.showsFooter());
  model.slow = false;
  model.wordsAdded = 1;
  EXPECT_TRUE(model.showsStats());
  EXPECT_TRUE(model.showsFooter());
}

TEST(TranscriptPanelModel, EveryAssignmentIsAnnounced) {
  TranscriptPanelModel model;
  int announced = 0;
  auto subscription = model.changes.subscribe([&] { ++announced; });
  model.text = std::string("same");
  // Assigning the same value again is still announced.
  model.text = std::string("same");
  model.pulseFrom = 0;
  EXPECT_EQ(announced, 3);
}

}  // namespace
}  // namespace tolvane
