/*
 * Reads 8 bytes with getrandom; when that fails or returns fewer, combines two std::random_device
 * draws instead.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsRandomSeed.h"

#include <sys/random.h>

#include <random>

namespace tessaro {

uint64_t pocketTtsRandomSeed() {
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof(seed), 0) == ssize_t(sizeof(seed))) return seed;
  std::random_device device;
  return (uint64_t(device()) << 32) | device();
}

}  // namespace tessaro
