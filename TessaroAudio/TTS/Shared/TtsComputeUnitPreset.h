#pragma once
// The package-wide choice of processors for the synthesis voices' models.
// Voices map the cases by declaration order, so the order is part of the
// contract: the voice's own default assignment, every stage on the
// accelerator, CPU and GPU, CPU only.

namespace tessaro {

enum class TtsComputeUnitPreset { automatic, allAccelerator, cpuAndGpu, cpuOnly };

}  // namespace tessaro
