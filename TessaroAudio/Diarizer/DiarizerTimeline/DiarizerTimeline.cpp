/*
 * Keeps a probability timeline of frames by speaker slots. Each chunk is validated, and its
 * finalized values go into a buffer that trimPredictions caps at maxStoredFrames, while its
 * tentative values replace the previous tentative set. updateSegments then turns both lists into
 * segments for the speakers in occupied slots. finalizedCursorFrame_ counts every frame ever
 * finalized, while finalized_ from finalizedBegin_ holds only the retained tail, so frame queries
 * count backwards from the cursor. Public methods take mutex_ once and delegate to the *Unlocked
 * helpers, which must not lock again.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineError.h"

#include <cmath>
#include <stdexcept>

namespace tessaro {

namespace {

// Frame queries return NaN where they hold no value, so callers can tell a missing frame apart
// from a real probability of 0.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Runs inside the member-initializer list, so a config that validate() rejects throws
// std::invalid_argument with its message before slots_ and scratches_ are sized.
const DiarizerTimelineConfig& validated(const DiarizerTimelineConfig& config) {
  if (const auto problem = config.validate()) throw std::invalid_argument(*problem);
  return config;
}

}  // namespace

// Both per-slot vectors get numSpeakers entries: slots_ as empty pointers, meaning no speaker yet,
// and scratches_ as default scratches.
DiarizerTimeline::DiarizerTimeline(DiarizerTimelineConfig config)
    : config_(validated(config)), slots_(static_cast<std::size_t>(config_.numSpeakers)),
      scratches_(static_cast<std::size_t>(config_.numSpeakers)) {}

DiarizerTimeline::DiarizerTimeline(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                   DiarizerTimelineConfig config, bool isComplete)
    : DiarizerTimeline(std::move(config)) {
  // The segment lists buildUnlocked fills are thrown away, because construction only needs the
  // resulting state.
  std::vector<DiarizerSegment> finalizedOut;
  std::vector<DiarizerSegment> tentativeOut;
  buildUnlocked(std::move(finalizedPredictions), std::move(tentativePredictions), false, isComplete, finalizedOut,
                tentativeOut);
}

// Every prediction counts as finalized, and there are no tentative frames.
DiarizerTimeline::DiarizerTimeline(std::vector<float> allPredictions, DiarizerTimelineConfig config, bool isComplete)
    : DiarizerTimeline(std::move(allPredictions), {}, std::move(config), isComplete) {}

DiarizerTimeline::DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config)
    : DiarizerTimeline(std::move(config)) {
  // Verification comes before any assignment, so a bad snapshot throws with nothing restored. It
  // also guarantees the scratches hold at least numSpeakers entries, and only the first
  // numSpeakers are copied below.
  verifySnapshot(snapshot);
  // finalizedBegin_ stays at 0 from construction. The snapshot holds only the retained tail while
  // the cursor is the full count, so probability() still finds frames by counting back.
  finalized_ = snapshot.finalizedPredictions;
  tentative_ = snapshot.tentativePredictions;
  finalizedCursorFrame_ = snapshot.numFinalizedFrames;
  scratches_.assign(snapshot.scratches.begin(), snapshot.scratches.begin() + config_.numSpeakers);
  // Without storeSegments, the snapshot's speakers are not restored and every slot stays empty.
  if (!config_.storeSegments) return;
  for (const auto& [slot, speaker] : snapshot.speakers) {
    // Each restored speaker is a new object with a fresh id built from the snapshot's state.
    slots_[static_cast<std::size_t>(slot)] = std::make_shared<DiarizerSpeaker>(speaker);
  }
}

DiarizerTimeline::DiarizerTimeline(const ConfiguredSnapshot& configured)
    : DiarizerTimeline(configured.snapshot, configured.config) {}

// MARK: - Properties

std::vector<float> DiarizerTimeline::finalizedPredictions() const {
  std::lock_guard lock(mutex_);
  // Returns only the values from finalizedBegin_ on, so after trimming its length can be less than
  // numFinalizedFrames × numSpeakers.
  return {finalized_.begin() + static_cast<std::ptrdiff_t>(finalizedBegin_), finalized_.end()};
}

std::vector<float> DiarizerTimeline::tentativePredictions() const {
  std::lock_guard lock(mutex_);
  return tentative_;
}

int64_t DiarizerTimeline::numFinalizedFrames() const {
  std::lock_guard lock(mutex_);
  return finalizedCursorFrame_;
}

int64_t DiarizerTimeline::numTentativeFrames() const {
  std::lock_guard lock(mutex_);
  // Every path that sets tentative_ passes verifyPredictionCounts first, so this division leaves
  // no remainder.
  return static_cast<int64_t>(tentative_.size()) / config_.numSpeakers;
}

int64_t DiarizerTimeline::numFrames() const {
  std::lock_guard lock(mutex_);
  return finalizedCursorFrame_ + static_cast<int64_t>(tentative_.size()) / config_.numSpeakers;
}

DiarizerTimeline::SpeakerMap DiarizerTimeline::speakers() const {
  std::lock_guard lock(mutex_);
  SpeakerMap map;
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    // Only occupied slots enter the map. The pointers are shared with the timeline, so a speaker
    // can still change after the call.
    if (slots_[slot]) map.emplace(static_cast<int64_t>(slot), slots_[slot]);
  }
  return map;
}

bool DiarizerTimeline::hasSegments() const {
  std::lock_guard lock(mutex_);
  for (const auto& speaker : slots_) {
    if (speaker && speaker->hasSegments()) return true;
  }
  return false;
}

float DiarizerTimeline::finalizedDuration() const {
  std::lock_guard lock(mutex_);
  // E.g. 0.016 s frames and 500 finalized frames give 8 s. The cursor counts trimmed frames too.
  return config_.frameDurationSeconds * static_cast<float>(finalizedCursorFrame_);
}

float DiarizerTimeline::tentativeDuration() const {
  std::lock_guard lock(mutex_);
  return config_.frameDurationSeconds * static_cast<float>(static_cast<int64_t>(tentative_.size()) /
                                                            config_.numSpeakers);
}

float DiarizerTimeline::duration() const {
  std::lock_guard lock(mutex_);
  const int64_t frames = finalizedCursorFrame_ + static_cast<int64_t>(tentative_.size()) / config_.numSpeakers;
  return config_.frameDurationSeconds * static_cast<float>(frames);
}

// MARK: - Feeding

void DiarizerTimeline::verifyPredictionCounts(std::span<const float> finalized,
                                              std::span<const float> tentative) const {
  const int64_t n = config_.numSpeakers;
  // E.g. with 4 slots, 10 values leave 2 over and throw, while 12 values pass as 3 frames.
  if (static_cast<int64_t>(finalized.size()) % n != 0) {
    throw DiarizerTimelineError::misalignedFinalizedPredictions(static_cast<int64_t>(finalized.size()), n);
  }
  if (static_cast<int64_t>(tentative.size()) % n != 0) {
    throw DiarizerTimelineError::misalignedTentativePredictions(static_cast<int64_t>(tentative.size()), n);
  }
}

DiarizerTimelineUpdate DiarizerTimeline::addChunk(const DiarizerChunkResult& chunk) {
  std::lock_guard lock(mutex_);
  return addChunkUnlocked(chunk);
}

DiarizerTimelineUpdate DiarizerTimeline::addPredictions(std::vector<float> finalizedPredictions,
                                                        std::vector<float> tentativePredictions) {
  std::lock_guard lock(mutex_);
  verifyPredictionCounts(finalizedPredictions, tentativePredictions);
  const int64_t n = config_.numSpeakers;
  const auto finalizedFrames = static_cast<int64_t>(finalizedPredictions.size()) / n;
  const auto tentativeFrames = static_cast<int64_t>(tentativePredictions.size()) / n;
  return addChunkUnlocked(DiarizerChunkResult(finalizedCursorFrame_, std::move(finalizedPredictions), finalizedFrames,
                                              std::move(tentativePredictions), tentativeFrames));
}

DiarizerTimelineUpdate DiarizerTimeline::addChunkUnlocked(const DiarizerChunkResult& chunk) {
  verifyPredictionCounts(chunk.finalizedPredictions, chunk.tentativePredictions);
  const int64_t n = config_.numSpeakers;
  // The counts must equal the list lengths divided by the slot count. E.g. with 3 slots, 9
  // finalized values need finalizedFrameCount 3.
  if (chunk.finalizedFrameCount != static_cast<int64_t>(chunk.finalizedPredictions.size()) / n ||
      chunk.tentativeFrameCount != static_cast<int64_t>(chunk.tentativePredictions.size()) / n) {
    throw std::invalid_argument("a chunk's frame counts (" + std::to_string(chunk.finalizedFrameCount) + ", " +
                                std::to_string(chunk.tentativeFrameCount) + ") must match its lists of " +
                                std::to_string(chunk.finalizedPredictions.size()) + " and " +
                                std::to_string(chunk.tentativePredictions.size()) + " values for " +
                                std::to_string(n) + " slots");
  }
  // A maxStoredFrames without a value is unequal to 0, so an unset cap stores every finalized
  // value. Only an explicit 0 skips storing them.
  if (config_.maxStoredFrames != 0) storeFinalized(chunk.finalizedPredictions);
  // The new tentative values replace the old ones entirely, and every speaker's tentative segments
  // are cleared, keeping capacity, before the passes below rebuild them.
  tentative_ = chunk.tentativePredictions;
  for (const auto& speaker : slots_) {
    if (speaker) speaker->clearTentative(true);
  }
  std::vector<DiarizerSegment> finalizedOut;
  std::vector<DiarizerSegment> tentativeOut;
  // The order matters: the finalized pass runs with the cursor still at the chunk's start, and the
  // tentative pass runs with it moved past the finalized frames.
  updateSegments(chunk.finalizedPredictions, true, false, finalizedOut, tentativeOut);
  finalizedCursorFrame_ += chunk.finalizedFrameCount;
  updateSegments(chunk.tentativePredictions, false, true, finalizedOut, tentativeOut);
  // The update carries the segments from both passes plus a copy of the chunk.
  return {std::move(finalizedOut), std::move(tentativeOut), chunk};
}

void DiarizerTimeline::finalize() {
  std::lock_guard lock(mutex_);
  finalizeUnlocked();
}

void DiarizerTimeline::finalizeUnlocked() {
  finalized_.insert(finalized_.end(), tentative_.begin(), tentative_.end());
  // E.g. with 2 slots, cursor 100 and 6 tentative values, the cursor becomes 103. Speakers then
  // finalize their segments, and the buffer is trimmed last.
  finalizedCursorFrame_ += static_cast<int64_t>(tentative_.size()) / config_.numSpeakers;
  tentative_.clear();
  for (const auto& speaker : slots_) {
    if (speaker) speaker->finalize();
  }
  trimPredictions();
}

void DiarizerTimeline::storeFinalized(std::span<const float> predictions) {
  finalized_.insert(finalized_.end(), predictions.begin(), predictions.end());
  trimPredictions();
}

void DiarizerTimeline::trimPredictions() {
  // Without a cap, every finalized value is kept.
  if (!config_.maxStoredFrames) return;
  // Excess is counted in values, not frames. E.g. with 2 slots, a cap of 100 frames and
  // storedCount() 230, excess is 30 values, which is 15 frames.
  const int64_t excess = storedCount() - *config_.maxStoredFrames * config_.numSpeakers;
  if (excess <= 0) return;
  // Old values are dropped by moving finalizedBegin_ forward. The vector is compacted only once
  // the skipped prefix is at least as large as the live part (e.g. begin 60 of size 100), so the
  // erase does not run on every chunk.
  finalizedBegin_ += static_cast<std::size_t>(excess);
  if (finalizedBegin_ >= finalized_.size() - finalizedBegin_) {
    finalized_.erase(finalized_.begin(), finalized_.begin() + static_cast<std::ptrdiff_t>(finalizedBegin_));
    finalizedBegin_ = 0;
  }
}

// MARK: - Reset, build, snapshots

void DiarizerTimeline::resetUnlocked(bool keepingSpeakers) {
  // Clears predictions, cursor and every scratch. With keepingSpeakers each speaker object stays
  // in its slot with empty lists; otherwise the slots are emptied, and speakers held elsewhere
  // live on through their shared_ptr.
  finalized_.clear();
  finalizedBegin_ = 0;
  tentative_.clear();
  finalizedCursorFrame_ = 0;
  scratches_.assign(scratches_.size(), SegmentScratch{});
  for (auto& speaker : slots_) {
    if (!speaker) continue;
    if (keepingSpeakers) {
      speaker->reset();
    } else {
      speaker.reset();
    }
  }
}

void DiarizerTimeline::reset(bool keepingSpeakers) {
  std::lock_guard lock(mutex_);
  resetUnlocked(keepingSpeakers);
}

void DiarizerTimeline::resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& keep) {
  std::lock_guard lock(mutex_);
  for (auto& speaker : slots_) {
    // The predicate runs under the timeline lock and must not call back into the timeline.
    // Rejected speakers leave their slots first, then the rest are reset with their names and
    // slots kept.
    if (speaker && !keep(*speaker)) speaker.reset();
  }
  resetUnlocked(true);
}

DiarizerTimelineUpdate DiarizerTimeline::rebuild(std::vector<float> finalizedPredictions,
                                                 std::vector<float> tentativePredictions, bool keepingSpeakers,
                                                 bool isComplete) {
  std::lock_guard lock(mutex_);
  verifyPredictionCounts(finalizedPredictions, tentativePredictions);
  const int64_t n = config_.numSpeakers;
  // The chunk copies the vectors before they are moved into buildUnlocked, so the returned update
  // still holds the full predictions. Its startFrame is 0 because a rebuild starts over.
  DiarizerChunkResult chunk(0, finalizedPredictions, static_cast<int64_t>(finalizedPredictions.size()) / n,
                            tentativePredictions, static_cast<int64_t>(tentativePredictions.size()) / n);
  std::vector<DiarizerSegment> finalizedOut;
  std::vector<DiarizerSegment> tentativeOut;
  buildUnlocked(std::move(finalizedPredictions), std::move(tentativePredictions), keepingSpeakers, isComplete,
                finalizedOut, tentativeOut);
  return {std::move(finalizedOut), std::move(tentativeOut), std::move(chunk)};
}

void DiarizerTimeline::buildUnlocked(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                     bool keepingSpeakers, bool isComplete,
                                     std::vector<DiarizerSegment>& finalizedOut,
                                     std::vector<DiarizerSegment>& tentativeOut) {
  // Verification happens here too because the constructors call buildUnlocked directly. It runs
  // before resetUnlocked, so misaligned input throws with the old state intact.
  verifyPredictionCounts(finalizedPredictions, tentativePredictions);
  resetUnlocked(keepingSpeakers);
  finalized_ = std::move(finalizedPredictions);
  tentative_ = std::move(tentativePredictions);
  // As in addChunkUnlocked, the cursor is 0 during the finalized pass and is set to the finalized
  // frame count before the tentative pass.
  updateSegments(finalized_, true, false, finalizedOut, tentativeOut);
  finalizedCursorFrame_ = static_cast<int64_t>(finalized_.size()) / config_.numSpeakers;
  updateSegments(tentative_, false, true, finalizedOut, tentativeOut);
  // A complete build moves the tentative frames into the finalized buffer, which then trims.
  // Otherwise only the finalized buffer is trimmed to the cap.
  if (isComplete) {
    finalizeUnlocked();
  } else {
    trimPredictions();
  }
}

void DiarizerTimeline::verifySnapshot(const Snapshot& snapshot) const {
  verifyPredictionCounts(snapshot.finalizedPredictions, snapshot.tentativePredictions);
  const int64_t n = config_.numSpeakers;
  // Extra scratches are ignored when restoring. Fewer than the slot count would leave slots
  // without state.
  if (static_cast<int64_t>(snapshot.scratches.size()) < n) {
    throw std::invalid_argument("a snapshot with " + std::to_string(snapshot.scratches.size()) +
                                " segment scratches cannot restore " + std::to_string(n) + " slots");
  }
  if (snapshot.numFinalizedFrames < 0) {
    throw std::invalid_argument("a snapshot's numFinalizedFrames must not be negative, not " +
                                std::to_string(snapshot.numFinalizedFrames));
  }
  // Speaker keys must name real slots, because restoring indexes slots_ with them.
  for (const auto& entry : snapshot.speakers) {
    if (entry.first < 0 || entry.first >= n) {
      throw std::invalid_argument("a snapshot's speaker slot " + std::to_string(entry.first) + " is outside the " +
                                  std::to_string(n) + " slots");
    }
  }
}

// Unlike the snapshot constructor, this only restores speakers that occupy slots now; a snapshot
// speaker whose slot is empty is not recreated. keepingSpeakers also serves as each speaker's
// keepingName, and it leaves occupants missing from the snapshot untouched.
void DiarizerTimeline::rollback(const Snapshot& snapshot, bool keepingSpeakers) {
  std::lock_guard lock(mutex_);
  verifySnapshot(snapshot);
  finalized_ = snapshot.finalizedPredictions;
  // The snapshot holds only the retained tail, so the begin offset restarts at 0 while the cursor
  // returns as the full count.
  finalizedBegin_ = 0;
  tentative_ = snapshot.tentativePredictions;
  finalizedCursorFrame_ = snapshot.numFinalizedFrames;
  scratches_.assign(snapshot.scratches.begin(), snapshot.scratches.begin() + config_.numSpeakers);
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (!slots_[slot]) continue;
    const auto saved = snapshot.speakers.find(static_cast<int64_t>(slot));
    if (saved != snapshot.speakers.end()) {
      slots_[slot]->rollback(saved->second, keepingSpeakers);
    } else if (!keepingSpeakers) {
      slots_[slot].reset();
    }
  }
}

DiarizerTimeline::Snapshot DiarizerTimeline::takeSnapshot() const {
  std::lock_guard lock(mutex_);
  Snapshot snapshot;
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    // The timeline lock is held throughout, so each speaker state is captured consistently with
    // the predictions copied next.
    if (slots_[slot]) snapshot.speakers.emplace(static_cast<int64_t>(slot), slots_[slot]->takeSnapshot());
  }
  // Only the retained finalized values are copied, so a restored timeline can answer probability()
  // for just the frames still stored.
  snapshot.finalizedPredictions.assign(finalized_.begin() + static_cast<std::ptrdiff_t>(finalizedBegin_),
                                       finalized_.end());
  snapshot.tentativePredictions = tentative_;
  snapshot.numFinalizedFrames = finalizedCursorFrame_;
  snapshot.scratches = scratches_;
  return snapshot;
}

// MARK: - Speaker slots

std::optional<int64_t> DiarizerTimeline::chooseSlot(std::optional<int64_t> index) const {
  // An explicit index is returned whether or not its slot is occupied, and an out-of-range index
  // gives nullopt. Without one, the lowest empty slot is chosen, or nullopt when all are taken.
  if (index) {
    if (*index < 0 || *index >= config_.numSpeakers) return std::nullopt;
    return index;
  }
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (!slots_[slot]) return static_cast<int64_t>(slot);
  }
  return std::nullopt;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::upsertSpeaker(std::optional<std::string> name,
                                                                 std::optional<int64_t> index) {
  std::lock_guard lock(mutex_);
  const auto slot = chooseSlot(index);
  if (!slot) return nullptr;
  auto& occupant = slots_[static_cast<std::size_t>(*slot)];
  // An occupied slot keeps its speaker and only renames it, so a nullopt name clears the existing
  // name.
  if (occupant) {
    occupant->rename(std::move(name));
  } else {
    occupant = std::make_shared<DiarizerSpeaker>(platform::UUID::random(), *slot, std::move(name));
  }
  return occupant;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::upsertSpeaker(std::shared_ptr<DiarizerSpeaker> speaker,
                                                                 std::optional<int64_t> index,
                                                                 bool transferCurrentSegment) {
  // The check runs before locking, so a null speaker throws without touching any slot.
  if (!speaker) throw std::invalid_argument("upsertSpeaker needs a speaker");
  std::lock_guard lock(mutex_);
  const auto slot = chooseSlot(index);
  if (!slot) return nullptr;
  auto& occupant = slots_[static_cast<std::size_t>(*slot)];
  SegmentScratch& scratch = scratches_[static_cast<std::size_t>(*slot)];
  if (transferCurrentSegment) {
    // While the slot's scratch shows a run in progress, the old occupant's last segment moves to
    // the new speaker if it started at or after the run's start. The scratch is kept, so the run
    // continues for the new speaker.
    if (scratch.speaking && occupant) {
      const int64_t runStart = scratch.startFrame;
      const auto taken = occupant->popLastIf(
          [runStart](const DiarizerSegment& segment) { return segment.startFrame >= runStart; });
      if (taken) speaker->append(*taken);
    }
  } else {
    scratch = SegmentScratch{};
  }
  // The previous occupant simply leaves the slot, keeping its segments and its old index.
  occupant = speaker;
  speaker->reassign(*slot);
  return speaker;
}

std::shared_ptr<DiarizerSpeaker> DiarizerTimeline::removeSpeaker(int64_t index, bool clearCurrentSegment) {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= config_.numSpeakers) return nullptr;
  const auto slot = static_cast<std::size_t>(index);
  // Moving the pointer out empties the slot and hands the speaker to the caller. Unless
  // clearCurrentSegment is set, the scratch stays, so a run in progress can carry on in the slot.
  if (clearCurrentSegment) scratches_[slot] = SegmentScratch{};
  return std::move(slots_[slot]);
}

// MARK: - Frame queries

float DiarizerTimeline::probability(int64_t speaker, int64_t frame) const {
  std::lock_guard lock(mutex_);
  const int64_t n = config_.numSpeakers;
  if (speaker < 0 || speaker >= n || frame < 0) return notANumber;
  // Frames back from the cursor: 1 is the last stored frame.
  const int64_t back = finalizedCursorFrame_ - frame;
  // E.g. with 2 slots, cursor 100 and storedCount() 20 (10 frames), frame 95 gives back 5 and row
  // 10. Frames below 90, or at 100 and later, return NaN.
  if (back < 1 || back > storedCount() / n) return notANumber;
  const int64_t row = storedCount() - back * n;
  return finalized_[finalizedBegin_ + static_cast<std::size_t>(row + speaker)];
}

float DiarizerTimeline::tentativeProbability(int64_t speaker, int64_t frame) const {
  std::lock_guard lock(mutex_);
  const int64_t n = config_.numSpeakers;
  // Tentative frames start at the cursor. E.g. with 3 slots, cursor 50 and 9 tentative values,
  // frames 50 to 52 resolve to (frame − 50) × 3 + speaker, and any other frame gives NaN.
  if (speaker < 0 || speaker >= n || frame < finalizedCursorFrame_) return notANumber;
  const int64_t ahead = frame - finalizedCursorFrame_;
  if (ahead >= static_cast<int64_t>(tentative_.size()) / n) return notANumber;
  return tentative_[static_cast<std::size_t>(ahead * n + speaker)];
}

}  // namespace tessaro
