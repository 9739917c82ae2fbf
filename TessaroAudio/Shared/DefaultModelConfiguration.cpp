/*
 * Builds a model configuration from platform defaults, setting only the caller's compute units and
 * enabling low-precision accumulation on the GPU.
 */
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"

namespace tessaro::MLModelConfigurationUtils {

platform::ml::ModelConfiguration defaultConfiguration(platform::ml::ComputeUnits computeUnits) {
  platform::ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  return configuration;
}

}  // namespace tessaro::MLModelConfigurationUtils
