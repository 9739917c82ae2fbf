// The punctuation commit layer: commits at the last mark of a hypothesis, at
// ends of utterance and on request, and after the debounce time on the
// virtual main loop, where a superseded timer never commits late.

#include "TessaroAudio/ASR/Shared/PunctuationCommitLayer.h"

#include "platform/core/VirtualMainLoop.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace tessaro;
using namespace std::chrono_literals;
using tolvane::test::errorText;

namespace {

// Collects every update the callback delivers, in order.
struct Recorded {
  std::vector<CommitLayerUpdate> updates;
};

// Defaults are marks {"."}, commitOnTimeout on and a 1-second timeout. The callback holds
// `recorded` by reference, so each test keeps it alive as long as the layer.
std::shared_ptr<PunctuationCommitLayer> makeLayer(const std::shared_ptr<platform::MainLoop>& loop, Recorded& recorded,
                                                  std::set<std::string> marks = {"."}, bool commitOnTimeout = true,
                                                  double timeout = 1.0) {
  auto layer = PunctuationCommitLayer::create(timeout, std::move(marks), commitOnTimeout, loop);
  layer->setUpdateCallback([&recorded](const CommitLayerUpdate& update) { recorded.updates.push_back(update); });
  return layer;
}

// One expected cut of a hypothesis: the committed prefix, the ghost rest, and the mark that caused
// the commit, or none.
struct Split {
  std::set<std::string> marks;
  std::string hypothesis;
  std::string committed;
  std::string ghost;
  std::optional<std::string> mark;
};

TEST(PunctuationCommitLayer, CommitsUpToTheLastMarkWithTheWhiteSpaceAfterIt) {
  // The commit runs through the last mark plus the white space after it, and a mark that ends the
  // text gets a space appended, as "Done." becomes "Done. ". The reason names the last mark, so
  // "Really. Why?" commits with "?".
  const Split cases[] = {
      {{"."}, "Hello world. How", "Hello world. ", "How", "."},
      {{"."}, "Done.", "Done. ", "", "."},
      {{"."}, "One.  \nTwo", "One.  \n", "Two", "."},
      {{".", "?"}, "Why? Because. Then", "Why? Because. ", "Then", "."},
      {{".", "?"}, "Really. Why?", "Really. Why? ", "", "?"},
      {{"\u3002"}, "\u6771\u4eac\u3002\u6b21", "\u6771\u4eac\u3002 ", "\u6b21", "\u3002"},
      {{"."}, "a.\u0301b", "", "a.\u0301b", std::nullopt},  // "." with a combining mark is another character
      {{"."}, "no mark here", "", "no mark here", std::nullopt},
      {{"."}, "", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hypothesis);
    auto loop = std::make_shared<platform::VirtualMainLoop>();
    Recorded recorded;
    auto layer = makeLayer(loop, recorded, c.marks);
    const auto update = layer->processPartialText(c.hypothesis);
    EXPECT_EQ(update.committedText, c.committed);
    EXPECT_EQ(update.ghostText, c.ghost);
    EXPECT_EQ(update.totalText, c.committed + c.ghost);
    EXPECT_EQ(update.lastCommitReason,
              c.mark ? std::optional(CommitReason::punctuation(*c.mark)) : std::optional<CommitReason>());
    ASSERT_EQ(recorded.updates.size(), 1u);
    // The callback receives the same update that processPartialText returns.
    EXPECT_EQ(recorded.updates[0].totalText, update.totalText);
    // A timer runs only after a hypothesis without a mark.
    EXPECT_EQ(loop->pendingCount(), c.mark ? 0u : 1u);
  }
}

TEST(PunctuationCommitLayer, EndsOfUtteranceAndRequestsCommitTheGhostText) {
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  Recorded recorded;
  auto layer = makeLayer(loop, recorded);

  // An end of utterance with nothing pending still produces an update carrying its reason and
  // empty text.
  auto update = layer->processEOU();
  EXPECT_EQ(update.lastCommitReason, CommitReason::endOfUtterance());
  EXPECT_EQ(update.totalText, "");

  layer->processPartialText("first words");
  update = layer->processEOU();
  EXPECT_EQ(update.committedText, "first words");
  EXPECT_EQ(update.ghostText, "");
  EXPECT_EQ(loop->pendingCount(), 0u);

  layer->processPartialText("more");  // after a letter: one space between
  update = layer->manualCommit();
  EXPECT_EQ(update.committedText, "first words more");
  EXPECT_EQ(update.lastCommitReason, CommitReason::manualCommit());

  layer->processPartialText("End. tail");  // after white space: none added
  update = layer->manualCommit();
  EXPECT_EQ(update.committedText, "first words moreEnd. tail");
  update = layer->manualCommit();
  EXPECT_EQ(update.committedText, "first words moreEnd. tail");
  EXPECT_EQ(update.totalText, update.committedText);
  // Eight updates, one per call above, including the second manual commit that had nothing left to
  // commit.
  EXPECT_EQ(recorded.updates.size(), 8u);

  layer->processPartialText("x");
  // reset cancels the timer started by "x" and sends one last update with all texts empty and no
  // reason.
  layer->reset();
  EXPECT_EQ(loop->pendingCount(), 0u);
  const auto& last = recorded.updates.back();
  EXPECT_EQ(last.committedText, "");
  EXPECT_EQ(last.ghostText, "");
  EXPECT_EQ(last.totalText, "");
  EXPECT_FALSE(last.lastCommitReason);
}

TEST(PunctuationCommitLayer, AnUnchangedHypothesisIsCommittedAfterTheDebounceTime) {
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  Recorded recorded;
  auto layer = makeLayer(loop, recorded, {"."}, true, 0.5);
  layer->processPartialText("waiting");
  // At 499 ms the first timer has not fired. The new hypothesis restarts it, so 998 ms pass
  // without a commit, and the commit lands exactly 500 ms after the second hypothesis.
  loop->advance(499ms);
  EXPECT_EQ(recorded.updates.size(), 1u);
  layer->processPartialText("waiting longer");  // restarts the timer
  loop->advance(499ms);
  EXPECT_EQ(recorded.updates.size(), 2u);
  loop->advance(1ms);
  ASSERT_EQ(recorded.updates.size(), 3u);
  EXPECT_EQ(recorded.updates[2].committedText, "waiting longer");
  EXPECT_EQ(recorded.updates[2].lastCommitReason, CommitReason::debounceTimeout());
  EXPECT_EQ(layer->ghostText(), "");

  // An empty ghost text at the timeout gives no update.
  layer->processPartialText("");
  loop->advance(2s);
  // The fourth update comes from the empty hypothesis itself; its timer adds none.
  EXPECT_EQ(recorded.updates.size(), 4u);

  // Without commitOnTimeout nothing is committed by time.
  Recorded quiet;
  auto patient = makeLayer(loop, quiet, {"."}, false, 0.5);
  patient->processPartialText("never by time");
  loop->advance(10s);
  EXPECT_EQ(patient->committedText(), "");
  // The only update is the one from processPartialText.
  EXPECT_EQ(quiet.updates.size(), 1u);
}

// A loop whose cancel() arrives too late: the timer has already woken.
class LateCancelLoop final : public platform::MainLoop {
public:
  void post(Task task) override { inner.post(std::move(task)); }
  TimerId scheduleOnce(platform::Duration delay, Task task) override { return inner.scheduleOnce(delay, std::move(task)); }
  TimerId scheduleRepeating(platform::Duration interval, Task task) override {
    return inner.scheduleRepeating(interval, std::move(task));
  }
  // Cancellation is ignored, so every timer the layer replaced still fires and the layer itself
  // must disregard it.
  void cancel(TimerId) override {}
  platform::TimePoint now() const override { return inner.now(); }
  bool isMainThread() const override { return inner.isMainThread(); }
  platform::VirtualMainLoop inner;
};

TEST(PunctuationCommitLayer, ASupersededTimerNeverCommitsLate) {
  auto loop = std::make_shared<LateCancelLoop>();
  Recorded recorded;
  auto layer = makeLayer(loop, recorded, {"."}, true, 1.0);
  layer->processPartialText("draft");
  // The first timer was set at 0 ms and superseded at 600 ms; the second was set at 600 ms and
  // fires at 1600 ms.
  loop->inner.advance(600ms);
  layer->processPartialText("draft two");
  loop->inner.advance(400ms);  // the first timer wakes
  EXPECT_EQ(layer->committedText(), "");
  loop->inner.advance(600ms);
  EXPECT_EQ(layer->committedText(), "draft two");

  layer->processPartialText("after");
  layer->manualCommit();
  loop->inner.advance(2s);
  EXPECT_EQ(layer->committedText(), "draft two after");
  // Five updates: draft, draft two, its timeout commit, after, and the manual commit. The stale
  // "after" timer fires during the 2 s and adds none.
  EXPECT_EQ(recorded.updates.size(), 5u);

  // A timer that wakes after the layer is gone finds nothing to commit.
  layer->processPartialText("orphan");
  layer.reset();
  // advance reports the one task it ran, the orphan's timer, which finds the layer gone.
  EXPECT_EQ(loop->inner.advance(2s), 1);
}

TEST(PunctuationCommitLayer, DestructionCancelsThePendingTimer) {
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  Recorded recorded;
  auto layer = makeLayer(loop, recorded);
  layer->processPartialText("pending");
  EXPECT_EQ(loop->pendingCount(), 1u);
  // On a loop that honours cancel, destroying the layer removes its pending timer.
  layer.reset();
  EXPECT_EQ(loop->pendingCount(), 0u);

  // Without a loop no timer starts; the layer works on.
  Recorded alone;
  // An empty weak_ptr gives the layer no loop at all.
  auto orphan = PunctuationCommitLayer::create(1.0, {"."}, true, std::weak_ptr<platform::MainLoop>());
  orphan->setUpdateCallback([&](const CommitLayerUpdate& update) { alone.updates.push_back(update); });
  EXPECT_EQ(orphan->processPartialText("a. b").committedText, "a. ");
  EXPECT_EQ(orphan->processPartialText("b c").ghostText, "b c");
  EXPECT_EQ(alone.updates.size(), 2u);
}

TEST(PunctuationCommitLayer, RefusesATimeoutThatIsNotAFiniteNumberOfSeconds) {
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  // rfind(prefix, 0) == 0 checks that the error text starts with the prefix; negative values, NaN
  // and infinity are all refused.
  for (double timeout : {-1.0, -0.0001, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(errorText([&] { PunctuationCommitLayer::create(timeout, {"."}, true, loop); }).rfind(
                  "The debounce timeout must be a finite number of seconds, 0 or more; got ", 0),
              0u)
        << timeout;
  // A zero timeout is allowed and fires as soon as the loop runs its pending work.
  auto immediate = PunctuationCommitLayer::create(0.0, {"."}, true, loop);
  immediate->processPartialText("now");
  loop->runUntilIdle();
  EXPECT_EQ(immediate->committedText(), "now");
  // A very long timeout is held, not overflowed.
  auto slow = PunctuationCommitLayer::create(1e300, {"."}, true, loop);
  slow->processPartialText("later");
  // A year of virtual time is far short of 1e300 seconds, so no commit may happen.
  loop->advance(std::chrono::hours(24 * 365));
  EXPECT_EQ(slow->committedText(), "");
}

TEST(PunctuationCommitLayer, OnlyTheLastListenerHearsAndMayCallBack) {
  auto loop = std::make_shared<platform::VirtualMainLoop>();
  auto layer = PunctuationCommitLayer::create(1.0, {"."}, true, loop);
  int first = 0, second = 0;
  // Setting a second callback replaces the first, which therefore never hears an update.
  layer->setUpdateCallback([&](const CommitLayerUpdate&) { ++first; });
  layer->setUpdateCallback([&](const CommitLayerUpdate& update) {
    ++second;
    EXPECT_EQ(layer->committedText(), update.committedText);  // the listener may read the layer
  });
  layer->processPartialText("a. b");
  layer->processEOU();
  EXPECT_EQ(first, 0);
  // Two updates, one from the partial text and one from the end of utterance.
  EXPECT_EQ(second, 2);
}

}  // namespace
