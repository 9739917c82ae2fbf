// The segmentation pass of the diarizer timeline: per slot, a small state
// machine (idle, running, holding) over the frames of one prediction list.
// Finalized passes move the stored scratches; tentative passes work on copies
// and only preview what the next chunk will decide.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

namespace tessaro {

// Averages the activity over the active frames, and uses 0 when there are none instead of dividing
// by zero. With `storeSegments` on, it creates the slot's speaker on first use under a random
// UUID. It then files the segment under that speaker as finalized or tentative. In every case it
// appends the segment to the matching output list. `slot` must index into `slots_`.
void DiarizerTimeline::emit(int64_t slot, int64_t startFrame, int64_t endFrame, bool finalized, float activitySum,
                            int64_t activeFrameCount, std::vector<DiarizerSegment>& finalizedOut,
                            std::vector<DiarizerSegment>& tentativeOut) {
  // Example: an activity sum of 2.4 over 3 active frames gives 0.8.
  const float activity = activeFrameCount >= 1 ? activitySum / static_cast<float>(activeFrameCount) : 0;
  const DiarizerSegment segment(slot, startFrame, endFrame, finalized, config_.frameDurationSeconds, activity);
  if (config_.storeSegments) {
    auto& speaker = slots_[static_cast<std::size_t>(slot)];
    if (!speaker) speaker = std::make_shared<DiarizerSpeaker>(platform::UUID::random(), slot);
    if (finalized) {
      speaker->appendFinalized(segment);
    } else {
      speaker->appendTentative(segment);
    }
  }
  (finalized ? finalizedOut : tentativeOut).push_back(segment);
}

// Frames are counted from `finalizedCursorFrame_`, which this pass does not advance. Floats left
// over when the size is not a multiple of `numSpeakers` are ignored by the integer division.
void DiarizerTimeline::updateSegments(std::span<const float> predictions, bool isFinalized, bool addTrailingTentative,
                                      std::vector<DiarizerSegment>& finalizedOut,
                                      std::vector<DiarizerSegment>& tentativeOut) {
  if (predictions.empty() && !addTrailingTentative) return;
  const int64_t n = config_.numSpeakers;
  const int64_t frames = static_cast<int64_t>(predictions.size()) / n;
  const int64_t cursor = finalizedCursorFrame_;
  const int64_t end = cursor + frames;
  // The shortest padded span, from a run's padded start to its padded end, that may become a
  // segment. Example: onset pad 2, offset pad 3 and `minFramesOn` 5 give 10.
  const int64_t need = config_.onsetPadFrames + config_.offsetPadFrames + config_.minFramesOn;
  // A held segment ending before this can no longer be continued by any later run.
  const int64_t closeBefore = end - config_.minFramesOff - config_.onsetPadFrames - config_.offsetPadFrames;
  const float onset = config_.onsetThreshold;
  const float offset = config_.offsetThreshold;
  const DiarizerActivityType activityType = config_.activityType;

  for (int64_t slot = 0; slot < n; ++slot) {
    // A copy: it is written back only after a finalized pass, so a tentative pass leaves the
    // stored scratch as it was.
    SegmentScratch s = scratches_[static_cast<std::size_t>(slot)];
    for (int64_t f = 0; f < frames; ++f) {
      const int64_t t = cursor + f;
      // Predictions are frame-major: frame `f` holds `n` consecutive values, one per slot.
      const float p = predictions[static_cast<std::size_t>(f * n + slot)];
      if (s.speaking) {
        // Hysteresis: a run starts only on `p > onset` and continues while `p >= offset`.
        if (p >= offset) {
          s.unmergedActivitySum += evaluateActivity(activityType, p);
          s.unmergedActiveFrameCount += 1;
          continue;
        }
        // The run ends here, also on NaN.
        s.speaking = false;
        const int64_t candidate = t + config_.offsetPadFrames;
        // A run ending at frame 120 with offset pad 3 gives candidate 123. With the run's padded
        // start at 100 and `need` 10, 123 >= 110, so the run is kept. It then extends the segment,
        // whose `startFrame` may come from an earlier run it merged with.
        if (candidate >= s.unmergedStartFrame + need) {
          s.endFrame = candidate;
          s.activitySum += s.unmergedActivitySum;
          s.activeFrameCount += s.unmergedActiveFrameCount;
          s.hasSegment = true;
        } else {
          // A dropped run that had reopened a segment gives it back unchanged.
          s.hasSegment = s.endFrame >= s.startFrame + need;
        }
      } else if (p > onset) {
        // The onset pad moves the start back, e.g. a run crossing at frame 40 with pad 2 starts at
        // 38.
        const int64_t runStart = t - config_.onsetPadFrames;
        s.unmergedStartFrame = runStart;
        s.unmergedActivitySum = evaluateActivity(activityType, p);
        s.unmergedActiveFrameCount = 1;
        s.speaking = true;
        // Merge: with the held end at 50, `minFramesOff` 5 and a new start at 54, 55 >= 54. The
        // segment is un-held but keeps its start and sums, so an accepted run later extends it
        // from the old start.
        if (s.hasSegment && s.endFrame + config_.minFramesOff >= runStart) {
          s.hasSegment = false;
        } else if (s.hasSegment) {
          // The gap is too wide: the held segment is emitted with this pass's finalized flag, and
          // the scratch restarts at the new run.
          emit(slot, s.startFrame, s.endFrame, isFinalized, s.activitySum, s.activeFrameCount, finalizedOut,
               tentativeOut);
          s.hasSegment = false;
          s.activitySum = 0;
          s.activeFrameCount = 0;
          s.startFrame = runStart;
        } else {
          s.startFrame = runStart;
        }
      }
    }
    // A tentative pass previews the held segment without clearing it. A finalized pass closes it
    // only when it ends before `closeBefore`; otherwise it stays held because the next chunk may
    // still merge with it.
    if (s.hasSegment) {
      if (!isFinalized) {
        emit(slot, s.startFrame, s.endFrame, false, s.activitySum, s.activeFrameCount, finalizedOut, tentativeOut);
      } else if (s.endFrame < closeBefore) {
        emit(slot, s.startFrame, s.endFrame, true, s.activitySum, s.activeFrameCount, finalizedOut, tentativeOut);
        s.hasSegment = false;
        s.activitySum = 0;
        s.activeFrameCount = 0;
      }
    }
    if (isFinalized) {
      scratches_[static_cast<std::size_t>(slot)] = s;
      continue;
    }
    // Trailing preview, for tentative passes only: a run still open at the end of the chunk is
    // treated as if it ended at the last frame plus the offset pad.
    if (!addTrailingTentative || !s.speaking) continue;
    const int64_t limit = end + config_.offsetPadFrames;
    // Nothing is previewed when even the span from the segment's start to `limit` is shorter than
    // `need`.
    if (limit < s.startFrame + need) continue;
    // If the open run alone is long enough, the preview covers the held part and the open run with
    // both sums. Otherwise only the held part is previewed.
    if (limit >= s.unmergedStartFrame + need) {
      emit(slot, s.startFrame, limit, false, s.activitySum + s.unmergedActivitySum,
           s.activeFrameCount + s.unmergedActiveFrameCount, finalizedOut, tentativeOut);
    } else {
      emit(slot, s.startFrame, s.endFrame, false, s.activitySum, s.activeFrameCount, finalizedOut, tentativeOut);
    }
  }
}

}  // namespace tessaro
