/*
 * Builds the per-stage compute-unit sets. Each preset is a fixed seven-field aggregate in the
 * order albert, postAlbert, alignment, prosody, noise, vocoder, tail. defaultUnits chooses between
 * two presets by asking a process-wide version provider, which a mutex guards so tests can replace
 * it while other threads read it.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizComputeUnits.h"

#include <mutex>

namespace tessaro {
namespace {

using Units = platform::ml::ComputeUnits;
constexpr Units kNE = Units::cpuAndNeuralEngine;
constexpr Units kGPU = Units::cpuAndGPU;
constexpr Units kCPU = Units::cpuOnly;
// The major version from which defaultUnits picks aneTailCpu.
constexpr int kFlexibleShapeMajorVersion = 27;

std::mutex& providerMutex() {
  static std::mutex mutex;
  return mutex;
}

VoridiRizComputeUnits::PlatformVersionProvider& provider() {
  static VoridiRizComputeUnits::PlatformVersionProvider instance;
  return instance;
}

std::optional<int> platformMajorVersion() {
  // The provider is copied under the lock and called after the lock is released. A slow provider
  // then never holds the mutex, and a concurrent replacement cannot destroy the function during
  // the call. An empty provider gives nothing.
  VoridiRizComputeUnits::PlatformVersionProvider current;
  {
    std::lock_guard lock(providerMutex());
    current = provider();
  }
  return current ? current() : std::nullopt;
}

}  // namespace

VoridiRizComputeUnits VoridiRizComputeUnits::allAne() { return {kNE, kNE, kNE, kNE, kNE, kNE, kNE}; }
// Only the fifth and seventh fields, noise and tail, leave the accelerator.
VoridiRizComputeUnits VoridiRizComputeUnits::aneTailGpu() { return {kNE, kNE, kNE, kNE, kGPU, kNE, kGPU}; }
VoridiRizComputeUnits VoridiRizComputeUnits::aneTailCpu() { return {kNE, kNE, kNE, kNE, kCPU, kNE, kCPU}; }
VoridiRizComputeUnits VoridiRizComputeUnits::cpuAndGpu() { return {kGPU, kGPU, kGPU, kGPU, kGPU, kGPU, kGPU}; }
VoridiRizComputeUnits VoridiRizComputeUnits::cpuOnly() { return {kCPU, kCPU, kCPU, kCPU, kCPU, kCPU, kCPU}; }

VoridiRizComputeUnits VoridiRizComputeUnits::defaultUnits() {
  const std::optional<int> major = platformMajorVersion();
  // Version 26 gives aneTailGpu, 27 gives aneTailCpu, and no version gives aneTailGpu.
  return major && *major >= kFlexibleShapeMajorVersion ? aneTailCpu() : aneTailGpu();
}

VoridiRizComputeUnits VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset preset) {
  switch (preset) {
    case TtsComputeUnitPreset::automatic: return defaultUnits();
    case TtsComputeUnitPreset::allAccelerator: return allAne();
    case TtsComputeUnitPreset::cpuAndGpu: return cpuAndGpu();
    case TtsComputeUnitPreset::cpuOnly: return cpuOnly();
  }
  // Reached only for a value outside the four listed presets.
  return defaultUnits();
}

void VoridiRizComputeUnits::setPlatformVersionProvider(PlatformVersionProvider newProvider) {
  std::lock_guard lock(providerMutex());
  provider() = std::move(newProvider);
}

VoridiRizComputeUnits::Units VoridiRizComputeUnits::units(VoridiRizStage stage) const {
  switch (stage) {
    case VoridiRizStage::albert: return albert;
    case VoridiRizStage::postAlbert: return postAlbert;
    case VoridiRizStage::alignment: return alignment;
    case VoridiRizStage::prosody: return prosody;
    case VoridiRizStage::noise: return noise;
    case VoridiRizStage::vocoder: return vocoder;
    case VoridiRizStage::tail: return tail;
  }
  // Reached only for a stage value outside the seven listed.
  return albert;
}

}  // namespace tessaro
