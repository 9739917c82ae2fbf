/*
 * Returns one function-local static logger, constructed thread-safely on the first call and shared
 * afterwards.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"

namespace tessaro {

const AppLogger& pocketTtsSynthesizerLogger() {
  static const AppLogger instance("PocketTtsSynthesizer");
  return instance;
}

}  // namespace tessaro
