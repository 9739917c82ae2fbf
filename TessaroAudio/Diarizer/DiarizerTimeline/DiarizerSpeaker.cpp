/*
 * Implements the lock-guarded speaker. Each accessor copies out under mutex_ and each mutator
 * edits under it, so callers only ever hold copies of segments. The pop operations share one
 * unlocked popBack helper that relies on the lock already being held.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSpeaker.h"

namespace tessaro {

namespace {

// Must run with the speaker's lock held. It copies the back element before pop_back destroys it
// and returns nullopt for an empty list.
std::optional<DiarizerSegment> popBack(DiarizerSpeaker::SegmentList& list) {
  if (list.empty()) return std::nullopt;
  DiarizerSegment last = list.back();
  list.pop_back();
  return last;
}

}  // namespace

DiarizerSpeaker::DiarizerSpeaker(platform::UUID id, int64_t index, std::optional<std::string> name)
    : id_(id), name_(std::move(name)), index_(index) {}

DiarizerSpeaker::DiarizerSpeaker(const Snapshot& snapshot)
    : id_(platform::UUID::random()), name_(snapshot.name), index_(snapshot.index),
      finalized_(snapshot.finalizedSegments), tentative_(snapshot.tentativeSegments) {}

std::optional<std::string> DiarizerSpeaker::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void DiarizerSpeaker::setName(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  name_ = std::move(name);
}

int64_t DiarizerSpeaker::index() const {
  std::lock_guard lock(mutex_);
  return index_;
}

void DiarizerSpeaker::setIndex(int64_t index) {
  std::lock_guard lock(mutex_);
  index_ = index;
}

DiarizerSpeaker::SegmentList DiarizerSpeaker::finalizedSegments() const {
  std::lock_guard lock(mutex_);
  return finalized_;
}

void DiarizerSpeaker::setFinalizedSegments(SegmentList segments) {
  std::lock_guard lock(mutex_);
  finalized_ = std::move(segments);
}

void DiarizerSpeaker::modifyFinalizedSegments(const std::function<void(SegmentList&)>& change) {
  // The read and the write-back each take the lock separately, so mutex_ is free while change runs
  // and change may call this speaker's other methods without deadlocking. A write by another
  // thread between the two steps is replaced by the copy.
  SegmentList copy = finalizedSegments();
  change(copy);
  setFinalizedSegments(std::move(copy));
}

DiarizerSpeaker::SegmentList DiarizerSpeaker::tentativeSegments() const {
  std::lock_guard lock(mutex_);
  return tentative_;
}

void DiarizerSpeaker::setTentativeSegments(SegmentList segments) {
  std::lock_guard lock(mutex_);
  tentative_ = std::move(segments);
}

void DiarizerSpeaker::modifyTentativeSegments(const std::function<void(SegmentList&)>& change) {
  SegmentList copy = tentativeSegments();
  change(copy);
  setTentativeSegments(std::move(copy));
}

std::string DiarizerSpeaker::description() const {
  std::lock_guard lock(mutex_);
  return name_ ? *name_ : "Speaker " + std::to_string(index_);
}

bool DiarizerSpeaker::hasSegments() const {
  std::lock_guard lock(mutex_);
  return !finalized_.empty() || !tentative_.empty();
}

int64_t DiarizerSpeaker::segmentCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(finalized_.size() + tentative_.size());
}

int64_t DiarizerSpeaker::finalizedSegmentCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(finalized_.size());
}

int64_t DiarizerSpeaker::tentativeSegmentCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(tentative_.size());
}

std::optional<DiarizerSegment> DiarizerSpeaker::lastSegment() const {
  std::lock_guard lock(mutex_);
  if (!tentative_.empty()) return tentative_.back();
  if (!finalized_.empty()) return finalized_.back();
  return std::nullopt;
}

// Unlocked helper for callers that already hold mutex_. Each segment contributes with its own
// frameDurationSeconds, so the sum can differ slightly from the frame total times one duration.
float DiarizerSpeaker::duration(const SegmentList& segments) {
  float sum = 0;
  for (const DiarizerSegment& segment : segments) sum += segment.duration();
  return sum;
}

// E.g. segments [0, 10) and [20, 25) give 15 frames.
int64_t DiarizerSpeaker::frames(const SegmentList& segments) {
  int64_t sum = 0;
  for (const DiarizerSegment& segment : segments) sum += segment.length();
  return sum;
}

float DiarizerSpeaker::speechDuration() const {
  std::lock_guard lock(mutex_);
  // Both lists are read under one lock, so the sum reflects a single state rather than two
  // separate reads.
  return duration(finalized_) + duration(tentative_);
}

float DiarizerSpeaker::finalizedSpeechDuration() const {
  std::lock_guard lock(mutex_);
  return duration(finalized_);
}

float DiarizerSpeaker::tentativeSpeechDuration() const {
  std::lock_guard lock(mutex_);
  return duration(tentative_);
}

int64_t DiarizerSpeaker::numSpeechFrames() const {
  std::lock_guard lock(mutex_);
  return frames(finalized_) + frames(tentative_);
}

int64_t DiarizerSpeaker::numFinalizedSpeechFrames() const {
  std::lock_guard lock(mutex_);
  return frames(finalized_);
}

int64_t DiarizerSpeaker::numTentativeSpeechFrames() const {
  std::lock_guard lock(mutex_);
  return frames(tentative_);
}

void DiarizerSpeaker::finalize() {
  std::lock_guard lock(mutex_);
  // The copies keep their isFinalized flags as they were, and a tentative segment is not merged
  // with a finalized one it may adjoin.
  finalized_.insert(finalized_.end(), tentative_.begin(), tentative_.end());
  tentative_.clear();
}

void DiarizerSpeaker::reset() {
  std::lock_guard lock(mutex_);
  finalized_.clear();
  tentative_.clear();
}

void DiarizerSpeaker::rollback(const Snapshot& snapshot, bool keepingName) {
  std::lock_guard lock(mutex_);
  // With keepingName the current name stays. The slot and both lists always come from the
  // snapshot, and the id never changes.
  if (!keepingName) name_ = snapshot.name;
  index_ = snapshot.index;
  finalized_ = snapshot.finalizedSegments;
  tentative_ = snapshot.tentativeSegments;
}

DiarizerSpeaker::Snapshot DiarizerSpeaker::takeSnapshot() const {
  std::lock_guard lock(mutex_);
  return {name_, index_, finalized_, tentative_};
}

void DiarizerSpeaker::clearTentative(bool keepingCapacity) {
  std::lock_guard lock(mutex_);
  // clear() keeps the vector's allocation for the next chunk's segments, while the swap with an
  // empty vector releases it.
  if (keepingCapacity) {
    tentative_.clear();
  } else {
    SegmentList().swap(tentative_);
  }
}

void DiarizerSpeaker::appendTentative(const DiarizerSegment& segment) {
  std::lock_guard lock(mutex_);
  tentative_.push_back(segment);
}

void DiarizerSpeaker::appendFinalized(const DiarizerSegment& segment) {
  std::lock_guard lock(mutex_);
  finalized_.push_back(segment);
}

void DiarizerSpeaker::append(const DiarizerSegment& segment) {
  std::lock_guard lock(mutex_);
  (segment.isFinalized ? finalized_ : tentative_).push_back(segment);
}

std::optional<DiarizerSegment> DiarizerSpeaker::popLastTentative() {
  std::lock_guard lock(mutex_);
  return popBack(tentative_);
}

std::optional<DiarizerSegment> DiarizerSpeaker::popLastFinalized() {
  std::lock_guard lock(mutex_);
  return popBack(finalized_);
}

std::optional<DiarizerSegment> DiarizerSpeaker::popLast(bool fromFinalized) {
  std::lock_guard lock(mutex_);
  return popBack(fromFinalized ? finalized_ : tentative_);
}

std::optional<DiarizerSegment> DiarizerSpeaker::popLast() {
  std::lock_guard lock(mutex_);
  // Falls back to the finalized list only when no tentative segment exists, the same choice
  // lastSegment makes.
  return popBack(tentative_.empty() ? finalized_ : tentative_);
}

std::optional<DiarizerSegment> DiarizerSpeaker::popLastIf(
    const std::function<bool(const DiarizerSegment&)>& predicate) {
  std::lock_guard lock(mutex_);
  // The list is picked the same way as in popLast. When the predicate rejects the back segment,
  // nothing is removed, even if the other list ends with a matching segment.
  SegmentList& list = tentative_.empty() ? finalized_ : tentative_;
  if (list.empty() || !predicate(list.back())) return std::nullopt;
  return popBack(list);
}

}  // namespace tessaro
