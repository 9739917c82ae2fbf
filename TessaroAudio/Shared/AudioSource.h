#pragma once
// Where live audio comes from; the sliding-window recognizer keys its live
// streams by it.

namespace tessaro {

enum class AudioSource { microphone, system };

}  // namespace tessaro
