// The model store binding of PocketTtsSynthesizer: one pointer per thread.

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

namespace tessaro {
namespace {

// Each thread sees its own pointer, which stays null until a ModelStoreBinding is alive on that
// thread.
thread_local PocketTtsModelStore* boundStore = nullptr;

}  // namespace

// Keeping the outer pointer lets bindings nest: the destructor puts it back, so bindings must end
// in the reverse order of their creation.
PocketTtsSynthesizer::ModelStoreBinding::ModelStoreBinding(PocketTtsModelStore& store) : previous_(boundStore) {
  boundStore = &store;
}

PocketTtsSynthesizer::ModelStoreBinding::~ModelStoreBinding() { boundStore = previous_; }

PocketTtsModelStore& PocketTtsSynthesizer::requireModelStore() {
  // Throws when no binding is active on the calling thread.
  if (!boundStore) throw PocketTTSError::processingFailed("PocketTtsSynthesizer requires a model store context.");
  return *boundStore;
}

}  // namespace tessaro
