#pragma once
// Which processors each of the seven Kokoro stages is loaded for. The default
// runs five stages on the accelerator and moves the noise and tail stages off
// it: onto CPU and GPU below operating-system major version 27, onto the CPU
// alone from 27 on. This computer reports no such version unless a provider
// is installed, so its default is the first of the two.

#include "TessaroAudio/TTS/Shared/TtsComputeUnitPreset.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizStage.h"
#include "platform/ml/ModelConfiguration.h"

#include <functional>
#include <optional>

namespace tessaro {

struct VoridiRizComputeUnits {
  using Units = platform::ml::ComputeUnits;
  // The running system's major version, or nothing when it has none to report.
  using PlatformVersionProvider = std::function<std::optional<int>()>;

  Units albert;
  Units postAlbert;
  Units alignment;
  Units prosody;
  Units noise;
  Units vocoder;
  Units tail;

  static VoridiRizComputeUnits allAne();
  static VoridiRizComputeUnits aneTailGpu();
  static VoridiRizComputeUnits aneTailCpu();
  static VoridiRizComputeUnits cpuAndGpu();
  static VoridiRizComputeUnits cpuOnly();
  // aneTailGpu below major version 27 (or with no version), aneTailCpu from 27 on; read anew each call.
  static VoridiRizComputeUnits defaultUnits();

  // automatic → defaultUnits(), allAccelerator → allAne, cpuAndGpu, cpuOnly.
  static VoridiRizComputeUnits fromPreset(TtsComputeUnitPreset preset);

  // Installs the version source (an empty function restores "no version"). For tests.
  static void setPlatformVersionProvider(PlatformVersionProvider provider);

  Units units(VoridiRizStage stage) const;
  bool operator==(const VoridiRizComputeUnits&) const = default;
};

}  // namespace tessaro
