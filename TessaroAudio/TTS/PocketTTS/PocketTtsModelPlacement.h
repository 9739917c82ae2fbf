#pragma once
// Which compute placement the PocketTTS model files are built for: the GPU
// files, the neural-engine files, or the neural-engine files with model state.

namespace tessaro {

enum class PocketTtsModelPlacement { gpu, ane, aneState };

}  // namespace tessaro
