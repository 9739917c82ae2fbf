#pragma once
// The limits of the speaker assignment decision, with a desktop and a mobile
// preset.

namespace tessaro {

struct AssignmentConfig {
  // Cosine distance below which a segment may join a speaker.
  float maxDistanceForAssignment;
  // Cosine distance up to which the speaker's embedding may be updated.
  float maxDistanceForUpdate;
  // Seconds of speech needed to create a speaker or to update its embedding.
  float minSpeakerDuration;
  // Seconds a segment needs to be assigned, unless the match is very close.
  float minSegmentDuration;

  static constexpr AssignmentConfig macOS() { return {0.65f, 0.45f, 4.0f, 1.0f}; }
  static constexpr AssignmentConfig iOS() { return {0.55f, 0.45f, 4.0f, 1.0f}; }
  // The preset of the platform the package runs on: the desktop one.
  static constexpr AssignmentConfig current() { return macOS(); }
};

}  // namespace tessaro
