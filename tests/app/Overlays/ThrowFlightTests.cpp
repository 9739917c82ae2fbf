/*
 * Checks the pure timing and geometry rules of ThrowFlight without any window or clock. It covers
 * how long text insertion waits for a landing, how far along the arc a throw stands with or
 * without a retarget, the eased arc and its landing point, when a frame is usable as a target, and
 * which phase changes the Flight state machine allows. Each test feeds fixed numbers and compares
 * them with hand-worked results, so the values in the rows (a 0.18 s flight, a 0.15 s cap on the
 * wait) are pinned here.
 */
#include "app/Overlays/ThrowFlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

namespace F = ThrowFlight;
using platform::Point;
using platform::Rect;

// The rows expect the time left until 0.18 s, capped at 0.15: at 0.05 that is 0.13, at 0.03 the
// cap gives 0.15, and from 0.18 on it is 0. A non-finite time or no flight gives 0.
TEST(ThrowFlight, InsertDelayWaitsForTheLandingButNeverMoreThanTheExtraWait) {
  struct Row {
    double since;
    bool hasFlight;
    double delay;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Row& row : {Row{0, true, 0.15}, Row{0.03, true, 0.15}, Row{0.05, true, 0.13}, Row{0.18, true, 0},
                         Row{2, true, 0}, Row{nan, true, 0}, Row{inf, true, 0}, Row{-inf, true, 0},
                         Row{0.05, false, 0}}) {
    SCOPED_TRACE(row.since);
    EXPECT_NEAR(F::insertDelay(row.since, row.hasFlight), row.delay, 1e-12);
  }
}

TEST(ThrowFlight, ProgressRunsOverTheNominalFlightAndARetargetBendsTheRest) {
  EXPECT_EQ(F::progress(0, std::nullopt), 0);
  EXPECT_EQ(F::progress(-1, std::nullopt), 0);
  EXPECT_EQ(F::progress(std::numeric_limits<double>::quiet_NaN(), std::nullopt), 0);
  EXPECT_EQ(F::progress(std::numeric_limits<double>::infinity(), std::nullopt), 0);
  EXPECT_DOUBLE_EQ(F::progress(0.09, std::nullopt), 0.5);
  EXPECT_EQ(F::progress(0.18, std::nullopt), 1);
  EXPECT_EQ(F::progress(5, std::nullopt), 1);

  // A retarget {p0, at, impactAt} runs linearly from p0 at `at` to 1 at impactAt. At 0.14 that is
  // 0.5 + 0.5 × (0.05 / 0.1) = 0.75, below the plain 0.14 / 0.18 ≈ 0.78.
  const F::Retarget bend{0.5, 0.09, 0.19};
  EXPECT_DOUBLE_EQ(F::progress(0.09, bend), 0.5) << "at the retarget itself the plain rule answers";
  EXPECT_NEAR(F::progress(0.14, bend), 0.75, 1e-12);
  EXPECT_DOUBLE_EQ(F::progress(0.19, bend), 1) << "lands exactly at impactAt";
  EXPECT_EQ(F::progress(0.3, bend), 1);
  EXPECT_LT(F::progress(0.14, bend), F::progress(0.14, std::nullopt)) << "a later landing slows the rest";

  // When at equals impactAt there is no span left to cover, and just past it progress is already
  // 1.
  const F::Retarget atOnce{0.3, 0.1, 0.1};
  EXPECT_EQ(F::progress(0.1000001, atOnce), 1);
  EXPECT_EQ(F::progress(0.5, F::Retarget{1, 0.4, 0.4}), 1) << "retargeted after arrival stays landed";
}

// ease keeps the ends and is clamped outside [0, 1]; at 0.5 it lags behind linear at about 0.406.
TEST(ThrowFlight, EaseArcAndLandingPoint) {
  EXPECT_NEAR(F::ease(0.5), 0.406, 0.001);
  EXPECT_EQ(F::ease(-1), 0);
  EXPECT_EQ(F::ease(2), 1);

  // The 500-long chord giving 150 makes the lift 0.3 of the chord, kept between 46 and 260. A
  // chord of 100 gives 30, raised to 46; a chord of 1000 gives 300, cut to 260.
  EXPECT_EQ(F::arcLift({0, 0}, {100, 0}), 46) << "floor";
  EXPECT_DOUBLE_EQ(F::arcLift({0, 0}, {300, 400}), 150);
  EXPECT_EQ(F::arcLift({0, 0}, {1000, 0}), 260) << "cap";

  const Point a{100, 100}, b{600, 100};
  EXPECT_EQ(F::arcPoint(a, b, 0), a);
  EXPECT_EQ(F::arcPoint(a, b, 1), b);
  EXPECT_EQ(F::arcPoint(a, b, -0.5), a);
  EXPECT_EQ(F::arcPoint(a, b, 1.5), b);
  const Point middle = F::arcPoint(a, b, 0.5);
  EXPECT_DOUBLE_EQ(middle.x, 350);
  EXPECT_DOUBLE_EQ(middle.y, 100 + 150 / 2.0) << "half the lift above the chord";
  // The throw runs downward from y 900 to y 100, yet the midpoint still lies above the chord's
  // midpoint y of 500.
  const Point down = F::arcPoint({600, 900}, {100, 100}, 0.5);
  EXPECT_GT(down.y, 500) << "always bulges upward";

  // The landing is the frame's centre (300, 350) raised by 24, which is 8 % of the 300 height.
  const Point landing = F::impactPoint({100, 200, 400, 300});
  EXPECT_DOUBLE_EQ(landing.x, 300);
  EXPECT_DOUBLE_EQ(landing.y, 350 + 24);

  // cocoaRect flips y against the screen height: 1080 − (−300) − 200 = 1180, and the size is kept.
  EXPECT_EQ(F::cocoaRect({10, -300, 400, 200}, 1080), (Rect{10, 1080 + 300 - 200, 400, 200}));
}

// A frame needs at least 160 × 100 and 40 % of its area on a single screen; non-finite coordinates
// always fail.
TEST(ThrowFlight, TrustNeedsSizeAndOneScreenShowingEnough) {
  const std::vector<Rect> two{{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}};
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* what;
    Rect rect;
    bool trusted;
  };
  // With screens at x 0 and 1000, the rect at −600 keeps 400 of its 1000 width on the first
  // screen, exactly 40 %. At 610 it keeps 390 on the first screen and 610 on the second, and the
  // larger share passes.
  for (const Row& row : {
           Row{"159 x 400", {10, 10, 159, 400}, false},
           Row{"160 x 99", {10, 10, 400, 99}, false},
           Row{"exactly 160 x 100", {10, 10, 160, 100}, true},
           Row{"40 % on one screen", {-600, 0, 1000, 500}, true},
           Row{"39 % on one screen", {-610, 0, 1000, 500}, false},
           Row{"39 % left, 61 % right", {610, 0, 1000, 500}, true},
           Row{"infinite", {0, 0, inf, 500}, false},
           Row{"not a number", {std::nan(""), 0, 500, 500}, false},
       }) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(F::isTrustworthy(row.rect, two), row.trusted);
  }
  // 39 % on the left screen, 39 % on the right one, the rest off screen.
  const std::vector<Rect> apart{{0, 0, 1000, 1000}, {1220, 0, 1000, 1000}};
  EXPECT_FALSE(F::isTrustworthy({610, 0, 1000, 500}, apart)) << "shares are not added across screens";
  // The optional third argument sets the required share, here lowered to 0.39 so the same rect
  // passes.
  EXPECT_TRUE(F::isTrustworthy({610, 0, 1000, 500}, apart, 0.39));
  // With no screens there is no share to measure, so nothing passes.
  EXPECT_FALSE(F::isTrustworthy({10, 10, 500, 500}, {}));
}

// A Flight starts idle, where impact, recall and finish all fail. After a launch, whichever of
// impact or recall comes first blocks the other until the next launch.
TEST(ThrowFlight, ImpactAndRecallExcludeEachOther) {
  using Phase = F::Flight::Phase;
  F::Flight flight;
  EXPECT_EQ(flight.phase, Phase::idle);
  EXPECT_FALSE(flight.impact());
  EXPECT_FALSE(flight.recall());
  EXPECT_FALSE(flight.finish());

  EXPECT_TRUE(flight.launch());
  EXPECT_TRUE(flight.isFlying());
  EXPECT_TRUE(flight.impact());
  EXPECT_FALSE(flight.recall());
  EXPECT_EQ(flight.phase, Phase::impacted);
  EXPECT_TRUE(flight.finish());
  EXPECT_FALSE(flight.impact());
  EXPECT_FALSE(flight.recall());

  flight.launch();
  EXPECT_TRUE(flight.recall());
  EXPECT_FALSE(flight.impact());
  EXPECT_EQ(flight.phase, Phase::recalled);
  EXPECT_TRUE(flight.launch()) << "a launch succeeds from any phase";
  EXPECT_EQ(flight.phase, Phase::flying);
}

}  // namespace
}  // namespace tolvane
