/*
 * Implements the commit layer. Each entry point takes the recursive lock, cancels any pending
 * debounce, updates the committed and ghost text, then reports the resulting update to the
 * listener and returns it. processPartialText commits through the last punctuation mark it finds;
 * otherwise it stores the whole text as ghost and arms a debounce timer. That timer holds the
 * layer weakly and checks a generation counter that every invalidation bumps, so only the newest
 * timer can commit.
 */
#include "TessaroAudio/ASR/Shared/PunctuationCommitLayer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace tessaro {

namespace {

bool isWhiteSpaceCharacter(std::string_view character) {
  return UnicodeText::isWhiteSpace(UnicodeText::firstCodePoint(character));
}

bool endsInWhiteSpace(const std::string& text) {
  const auto characters = UnicodeText::characters(text);
  return !characters.empty() && isWhiteSpaceCharacter(characters.back());
}

// Treats Duration's count as nanoseconds and caps it at half the largest count, so a huge timeout
// cannot overflow the conversion; 0.25 s becomes 250,000,000.
platform::Duration timeoutDuration(double seconds) {
  const double limit = static_cast<double>(platform::Duration::max().count()) / 2;
  const double nanoseconds = seconds * 1e9;
  return platform::Duration(static_cast<platform::Duration::rep>(nanoseconds < limit ? nanoseconds : limit));
}

std::string secondsText(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

std::shared_ptr<PunctuationCommitLayer> PunctuationCommitLayer::create(double debounceTimeout,
                                                                       std::set<std::string> punctuationMarks,
                                                                       bool commitOnTimeout,
                                                                       std::weak_ptr<platform::MainLoop> loop) {
  // isfinite is tested first because NaN would pass the < 0 test.
  if (!std::isfinite(debounceTimeout) || debounceTimeout < 0)
    throw std::invalid_argument("The debounce timeout must be a finite number of seconds, 0 or more; got " +
                                secondsText(debounceTimeout));
  // Uses new because the constructor is private. The layer must live in a shared_ptr for
  // weak_from_this in startDebounceTimer to work.
  return std::shared_ptr<PunctuationCommitLayer>(
      new PunctuationCommitLayer(debounceTimeout, std::move(punctuationMarks), commitOnTimeout, std::move(loop)));
}

PunctuationCommitLayer::PunctuationCommitLayer(double debounceTimeout, std::set<std::string> punctuationMarks,
                                               bool commitOnTimeout, std::weak_ptr<platform::MainLoop> loop)
    : debounceTimeout_(debounceTimeout),
      punctuationMarks_(std::move(punctuationMarks)),
      commitOnTimeout_(commitOnTimeout),
      loop_(std::move(loop)),
      lastUpdateTime_(std::chrono::system_clock::now()) {}

// Cancels a still-pending timer; once the loop is gone there is nothing to cancel.
PunctuationCommitLayer::~PunctuationCommitLayer() {
  if (debounceTask_)
    if (auto loop = loop_.lock()) loop->cancel(*debounceTask_);
}

std::string PunctuationCommitLayer::committedText() const {
  std::lock_guard lock(mutex_);
  return committedText_;
}

std::string PunctuationCommitLayer::ghostText() const {
  std::lock_guard lock(mutex_);
  return ghostText_;
}

std::chrono::system_clock::time_point PunctuationCommitLayer::lastUpdateTime() const {
  std::lock_guard lock(mutex_);
  return lastUpdateTime_;
}

void PunctuationCommitLayer::setUpdateCallback(UpdateCallback callback) {
  std::lock_guard lock(mutex_);
  updateCallback_ = std::move(callback);
}

CommitLayerUpdate PunctuationCommitLayer::processPartialText(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Every new hypothesis supersedes a pending debounce, even when its text is unchanged.
  invalidateDebounce();
  lastUpdateTime_ = std::chrono::system_clock::now();

  // boundaries holds count + 1 byte offsets of user-perceived characters, the last being the
  // text's end. The scan runs backwards so that the last mark is found.
  const auto boundaries = UnicodeText::characterBoundaries(text);
  const std::size_t count = boundaries.size() - 1;
  std::optional<std::size_t> markIndex;
  for (std::size_t i = count; i-- > 0;) {
    const std::string character = text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
    if (punctuationMarks_.count(character)) {
      markIndex = i;
      break;
    }
  }

  CommitLayerUpdate update;
  if (markIndex) {
    const std::size_t markEnd = boundaries[*markIndex + 1];
    // Skips whitespace after the mark so the ghost starts at the next word. With marks {"."}, "Hi.
    // how" commits "Hi. " and leaves ghost "how".
    std::size_t restIndex = *markIndex + 1;
    while (restIndex < count &&
           isWhiteSpaceCharacter(std::string_view(text).substr(boundaries[restIndex],
                                                               boundaries[restIndex + 1] - boundaries[restIndex])))
      ++restIndex;
    const std::size_t restStart = boundaries[restIndex];
    // When no whitespace follows the mark (the text ends there, or a word follows directly), a
    // single space is used instead; "Hi." commits "Hi. " with an empty ghost.
    const std::string separator = restStart > markEnd ? text.substr(markEnd, restStart - markEnd) : " ";
    // Appends rather than replaces, because the layer receives only the uncommitted hypothesis.
    committedText_ += text.substr(0, markEnd) + separator;
    ghostText_ = text.substr(restStart);
    update = makeUpdate(CommitReason::punctuation(text.substr(boundaries[*markIndex], markEnd - boundaries[*markIndex])));
  } else {
    ghostText_ = text;
    // A ghost without a mark waits for the debounce, which restarts on every call.
    startDebounceTimer();
    update = makeUpdate(std::nullopt);
  }
  report(update);
  return update;
}

CommitLayerUpdate PunctuationCommitLayer::processEOU() {
  std::lock_guard lock(mutex_);
  invalidateDebounce();
  lastUpdateTime_ = std::chrono::system_clock::now();
  auto update = commitGhost(CommitReason::endOfUtterance());
  report(update);
  return update;
}

CommitLayerUpdate PunctuationCommitLayer::manualCommit() {
  std::lock_guard lock(mutex_);
  invalidateDebounce();
  lastUpdateTime_ = std::chrono::system_clock::now();
  auto update = commitGhost(CommitReason::manualCommit());
  report(update);
  return update;
}

void PunctuationCommitLayer::reset() {
  std::lock_guard lock(mutex_);
  invalidateDebounce();
  committedText_.clear();
  ghostText_.clear();
  lastUpdateTime_ = std::chrono::system_clock::now();
  report(makeUpdate(std::nullopt));
}

// Cancelling alone is not enough, because a timer that already woke may be waiting on the lock.
// Bumping the generation makes its debounceFired return without committing.
void PunctuationCommitLayer::invalidateDebounce() {
  if (debounceTask_) {
    if (auto loop = loop_.lock()) loop->cancel(*debounceTask_);
    debounceTask_.reset();
  }
  ++debounceGeneration_;
}

// Runs with the lock held. With commitOnTimeout off or the loop gone, no timer is armed, so the
// ghost waits for punctuation, an end of utterance or a manual commit.
void PunctuationCommitLayer::startDebounceTimer() {
  invalidateDebounce();
  if (!commitOnTimeout_) return;
  auto loop = loop_.lock();
  if (!loop) return;
  // The generation captured here is compared in debounceFired. The weak pointer keeps a pending
  // task from extending the layer's lifetime.
  const std::uint64_t generation = debounceGeneration_;
  std::weak_ptr<PunctuationCommitLayer> layer = weak_from_this();
  debounceTask_ = loop->scheduleOnce(timeoutDuration(debounceTimeout_), [layer, generation] {
    if (auto self = layer.lock()) self->debounceFired(generation);
  });
}

void PunctuationCommitLayer::debounceFired(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation != debounceGeneration_) return;
  debounceTask_.reset();
  // An empty ghost commits nothing and reports nothing.
  if (ghostText_.empty()) return;
  report(commitGhost(CommitReason::debounceTimeout()));
}

CommitLayerUpdate PunctuationCommitLayer::commitGhost(CommitReason reason) {
  if (!ghostText_.empty()) {
    // Adds a space only when committed text does not already end in whitespace. A punctuation
    // commit leaves its separator, so none is added after it; committed "Hi" plus ghost "there"
    // gives "Hi there".
    if (!committedText_.empty() && !endsInWhiteSpace(committedText_)) committedText_ += ' ';
    committedText_ += ghostText_;
    ghostText_.clear();
  }
  // The reason is attached whether or not any ghost text was moved.
  return makeUpdate(std::move(reason));
}

CommitLayerUpdate PunctuationCommitLayer::makeUpdate(std::optional<CommitReason> reason) const {
  // Copies both texts and their concatenation, stamped with the current time.
  return {committedText_, ghostText_, committedText_ + ghostText_, std::move(reason), std::chrono::system_clock::now()};
}

void PunctuationCommitLayer::report(const CommitLayerUpdate& update) const {
  if (updateCallback_) updateCallback_(update);
}

}  // namespace tessaro
