#pragma once
// The state of one streaming diarization run. A diarizer hands it, chunk by
// chunk, per-frame speech probabilities for a fixed number of speaker slots:
// finalized frames, which never change and advance the cursor, and tentative
// frames just after them, which the next chunk replaces. The timeline keeps
// the predictions, turns them into speaker segments (onset/offset
// hysteresis, padding, minimum on and off lengths), keeps the segments per
// slot in shared DiarizerSpeaker objects, and answers frame queries; it can
// be snapshotted, restored, rolled back, rebuilt and reset.
//
// Thread-safe: one non-recursive mutex is held for the whole of every
// operation (config and speakerCapacity need none); while holding it an
// operation takes at most one speaker's lock at a time. Refusals before any
// change: DiarizerTimelineError for a prediction list that is not a multiple
// of the slot count; std::invalid_argument for settings validate() rejects,
// a chunk whose frame counts disagree with its lists, and a snapshot with
// fewer scratches than slots, a negative cursor or a speaker outside the slots.
//
// Segment bounds are not clamped: a run at frame 1 with three frames of onset
// pad starts its segment at frame −2, and a padded end may lie past the
// frames seen so far.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerChunkResult.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSegment.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSpeaker.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineUpdate.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class DiarizerTimeline {
public:
  // The segmenter's state of one slot after the last finalized frame.
  struct SegmentScratch {
    // A speech run is open.
    bool speaking = false;
    // A closed segment is held back because a later run may still continue it.
    bool hasSegment = false;
    // Padded bounds of the slot's current segment.
    int64_t startFrame = std::numeric_limits<int64_t>::min();
    int64_t endFrame = std::numeric_limits<int64_t>::min();
    // Evaluation-function sum and active frames of that segment.
    float activitySum = 0;
    int64_t activeFrameCount = 0;
    // The open run's padded start, sum and active frames.
    int64_t unmergedStartFrame = std::numeric_limits<int64_t>::min();
    float unmergedActivitySum = 0;
    int64_t unmergedActiveFrameCount = 0;

    bool operator==(const SegmentScratch&) const = default;
  };

  struct Snapshot {
    std::map<int64_t, DiarizerSpeaker::Snapshot> speakers;
    std::vector<float> finalizedPredictions;
    std::vector<float> tentativePredictions;
    int64_t numFinalizedFrames = 0;
    // One per slot; applications do not read it.
    std::vector<SegmentScratch> scratches;
  };

  struct ConfiguredSnapshot {
    DiarizerTimelineConfig config;
    Snapshot snapshot;
  };

  // Names for the choices of which speakers a reset keeps; map one onto
  // resetKeepingSpeakersWhere with a predicate.
  enum class KeptOnReset { nothing, namedSpeakers, allSpeakers, speakersWithoutSegments, speakersWithSegments };

  using SpeakerMap = std::map<int64_t, std::shared_ptr<DiarizerSpeaker>>;

  explicit DiarizerTimeline(DiarizerTimelineConfig config);
  // Builds from whole prediction lists (see rebuild); isComplete finalizes the tentative part.
  DiarizerTimeline(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                   DiarizerTimelineConfig config, bool isComplete);
  DiarizerTimeline(std::vector<float> allPredictions, DiarizerTimelineConfig config, bool isComplete);
  // Restores a saved state; speakers (with fresh ids) only when the settings store segments.
  DiarizerTimeline(const Snapshot& snapshot, DiarizerTimelineConfig config);
  explicit DiarizerTimeline(const ConfiguredSnapshot& configured);

  DiarizerTimeline(const DiarizerTimeline&) = delete;
  DiarizerTimeline& operator=(const DiarizerTimeline&) = delete;

  const DiarizerTimelineConfig& config() const { return config_; }
  int64_t speakerCapacity() const { return config_.numSpeakers; }

  // Copies of the stored lists.
  std::vector<float> finalizedPredictions() const;
  std::vector<float> tentativePredictions() const;
  // The cursor: frames finalized since the start or the last reset.
  int64_t numFinalizedFrames() const;
  int64_t numTentativeFrames() const;
  int64_t numFrames() const;
  // A copy of the slot map; the speakers themselves are shared.
  SpeakerMap speakers() const;
  bool hasSegments() const;
  float finalizedDuration() const;
  float tentativeDuration() const;
  float duration() const;

  // Ingests one chunk placed at the cursor; the chunk's startFrame is only
  // carried into the update.
  DiarizerTimelineUpdate addChunk(const DiarizerChunkResult& chunk);
  DiarizerTimelineUpdate addPredictions(std::vector<float> finalizedPredictions,
                                        std::vector<float> tentativePredictions);
  // The tentative predictions become finalized and every speaker's tentative
  // segments move to its finalized list. The scratches stay as they are.
  void finalize();

  // Clears the predictions, the cursor and the scratches; keeps every speaker
  // (with emptied lists) or none.
  void reset(bool keepingSpeakers);
  // The same, keeping exactly the speakers the predicate accepts. The
  // predicate runs under the timeline's lock and must not call back into it.
  void resetKeepingSpeakersWhere(const std::function<bool(const DiarizerSpeaker&)>& keep);
  // Replaces the whole history: a reset, then both lists segmented as if fed
  // in one chunk from frame 0.
  DiarizerTimelineUpdate rebuild(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                                 bool keepingSpeakers, bool isComplete);
  // Returns to a snapshot. Speakers in both are rolled back in place (keeping
  // their current names when keepingSpeakers); speakers not in the snapshot
  // are removed unless keepingSpeakers.
  void rollback(const Snapshot& snapshot, bool keepingSpeakers);
  Snapshot takeSnapshot() const;

  // The slot `index`, or the lowest free one when absent: an occupied slot's
  // speaker is renamed, an empty slot gets a new speaker. Null when every
  // slot is taken or the index is outside the slots.
  std::shared_ptr<DiarizerSpeaker> upsertSpeaker(std::optional<std::string> name,
                                                 std::optional<int64_t> index = std::nullopt);
  // Places a caller's speaker in a slot (chosen as above), replacing the one
  // there. With transferCurrentSegment the segment of the run now open moves
  // from the old speaker to this one and the run goes on; without it the
  // slot's open run and held segment are dropped. Throws
  // std::invalid_argument for a null speaker.
  std::shared_ptr<DiarizerSpeaker> upsertSpeaker(std::shared_ptr<DiarizerSpeaker> speaker,
                                                 std::optional<int64_t> index, bool transferCurrentSegment);
  // Takes the slot's speaker out (null when none or out of range); with
  // clearCurrentSegment the slot's open run and held segment are dropped.
  std::shared_ptr<DiarizerSpeaker> removeSpeaker(int64_t index, bool clearCurrentSegment);

  // The stored finalized value of an absolute frame; NaN for frames not yet
  // finalized or trimmed away and for slots (or frames) out of range.
  float probability(int64_t speaker, int64_t frame) const;
  // The tentative value of an absolute frame; NaN outside the tentative part.
  float tentativeProbability(int64_t speaker, int64_t frame) const;

private:
  void verifyPredictionCounts(std::span<const float> finalized, std::span<const float> tentative) const;
  void verifySnapshot(const Snapshot& snapshot) const;
  DiarizerTimelineUpdate addChunkUnlocked(const DiarizerChunkResult& chunk);
  void finalizeUnlocked();
  void resetUnlocked(bool keepingSpeakers);
  // Takes the lists over as the stored predictions and segments them.
  void buildUnlocked(std::vector<float> finalizedPredictions, std::vector<float> tentativePredictions,
                     bool keepingSpeakers, bool isComplete, std::vector<DiarizerSegment>& finalizedOut,
                     std::vector<DiarizerSegment>& tentativeOut);
  void updateSegments(std::span<const float> predictions, bool isFinalized, bool addTrailingTentative,
                      std::vector<DiarizerSegment>& finalizedOut, std::vector<DiarizerSegment>& tentativeOut);
  void emit(int64_t slot, int64_t startFrame, int64_t endFrame, bool finalized, float activitySum,
            int64_t activeFrameCount, std::vector<DiarizerSegment>& finalizedOut,
            std::vector<DiarizerSegment>& tentativeOut);
  void storeFinalized(std::span<const float> predictions);
  void trimPredictions();
  std::optional<int64_t> chooseSlot(std::optional<int64_t> index) const;
  int64_t storedCount() const { return static_cast<int64_t>(finalized_.size() - finalizedBegin_); }

  mutable std::mutex mutex_;
  const DiarizerTimelineConfig config_;
  // One entry per slot; null where no speaker sits.
  std::vector<std::shared_ptr<DiarizerSpeaker>> slots_;
  // The stored finalized predictions are finalized_[finalizedBegin_, end):
  // trimming moves the start and compacts only once half the storage is
  // dropped, so each value is moved at most once on average.
  std::vector<float> finalized_;
  std::size_t finalizedBegin_ = 0;
  std::vector<float> tentative_;
  int64_t finalizedCursorFrame_ = 0;
  std::vector<SegmentScratch> scratches_;
};

}  // namespace tessaro
