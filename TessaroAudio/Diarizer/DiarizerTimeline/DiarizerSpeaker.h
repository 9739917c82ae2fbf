#pragma once
// The speaker in one occupied slot of a timeline, shared between the timeline
// and its readers: a display name, the slot, and two segment lists, the
// finalized segments (which no longer change) and the tentative ones (which
// the next chunk replaces).
//
// Every operation takes the speaker's own lock and runs entirely under it, so
// a reader never sees a half-changed list; the name and slot are guarded by
// the same lock. A timeline takes its own lock before a speaker's, never the
// other way round. Segments handed out are copies.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSegment.h"
#include "platform/core/UUID.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class DiarizerSpeaker {
public:
  struct Snapshot {
    std::optional<std::string> name;
    int64_t index;
    std::vector<DiarizerSegment> finalizedSegments;
    std::vector<DiarizerSegment> tentativeSegments;
  };
  using SegmentList = std::vector<DiarizerSegment>;

  DiarizerSpeaker(platform::UUID id, int64_t index, std::optional<std::string> name = std::nullopt);
  // A fresh id with the snapshot's name, slot and lists.
  explicit DiarizerSpeaker(const Snapshot& snapshot);

  DiarizerSpeaker(const DiarizerSpeaker&) = delete;
  DiarizerSpeaker& operator=(const DiarizerSpeaker&) = delete;

  const platform::UUID& id() const { return id_; }
  std::optional<std::string> name() const;
  void setName(std::optional<std::string> name);
  int64_t index() const;
  void setIndex(int64_t index);

  SegmentList finalizedSegments() const;
  void setFinalizedSegments(SegmentList segments);
  // Copies the list out under the lock, lets `change` edit the copy without
  // it, and writes the copy back under the lock.
  void modifyFinalizedSegments(const std::function<void(SegmentList&)>& change);
  SegmentList tentativeSegments() const;
  void setTentativeSegments(SegmentList segments);
  void modifyTentativeSegments(const std::function<void(SegmentList&)>& change);

  // The name, or "Speaker " and the slot.
  std::string description() const;
  bool hasSegments() const;
  int64_t segmentCount() const;
  int64_t finalizedSegmentCount() const;
  int64_t tentativeSegmentCount() const;
  // The last tentative segment, else the last finalized one.
  std::optional<DiarizerSegment> lastSegment() const;
  float speechDuration() const;
  float finalizedSpeechDuration() const;
  float tentativeSpeechDuration() const;
  int64_t numSpeechFrames() const;
  int64_t numFinalizedSpeechFrames() const;
  int64_t numTentativeSpeechFrames() const;

  // An absent name clears it.
  void rename(std::optional<std::string> name) { setName(std::move(name)); }
  void reassign(int64_t toSlot) { setIndex(toSlot); }
  // Moves the tentative segments, unchanged, to the end of the finalized list.
  void finalize();
  void reset();
  void rollback(const Snapshot& snapshot, bool keepingName);
  Snapshot takeSnapshot() const;
  void clearTentative(bool keepingCapacity);
  void appendTentative(const DiarizerSegment& segment);
  void appendFinalized(const DiarizerSegment& segment);
  // To the finalized list when the segment is finalized, else the tentative one.
  void append(const DiarizerSegment& segment);
  std::optional<DiarizerSegment> popLastTentative();
  std::optional<DiarizerSegment> popLastFinalized();
  std::optional<DiarizerSegment> popLast(bool fromFinalized);
  // The last tentative segment, else the last finalized one.
  std::optional<DiarizerSegment> popLast();
  // Removes that same candidate only when `predicate` accepts it. The
  // predicate runs under the lock and must not call back into this speaker;
  // what it throws reaches the caller with nothing removed.
  std::optional<DiarizerSegment> popLastIf(const std::function<bool(const DiarizerSegment&)>& predicate);

private:
  static float duration(const SegmentList& segments);
  static int64_t frames(const SegmentList& segments);

  const platform::UUID id_;
  mutable std::mutex mutex_;
  std::optional<std::string> name_;
  int64_t index_;
  SegmentList finalized_;
  SegmentList tentative_;
};

}  // namespace tessaro
