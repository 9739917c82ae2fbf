#pragma once
// A seed for an unseeded synthesis: 8 bytes from the system's random source.

#include <cstdint>

namespace tessaro {

uint64_t pocketTtsRandomSeed();

}  // namespace tessaro
