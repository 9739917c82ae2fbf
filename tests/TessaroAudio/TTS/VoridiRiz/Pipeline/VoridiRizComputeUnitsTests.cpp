/*
 * Tests how VoridiRizComputeUnits assigns a compute unit to each pipeline stage. The tests cover
 * the fixed assignments, the presets that map onto them, and the version-dependent default. The
 * default reads the platform major version through a replaceable provider, which the fixture
 * installs per case and clears afterwards.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizComputeUnits.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using U = platform::ml::ComputeUnits;

class VoridiRizComputeUnitsTest : public testing::Test {
 protected:
  // Clearing the provider after each test means later tests, and the first check of the version
  // test, see no reported version.
  void TearDown() override { VoridiRizComputeUnits::setPlatformVersionProvider({}); }
  // Installs a provider that reports the given major version; nullopt simulates a platform that
  // reports none.
  static void runOn(std::optional<int> major) {
    VoridiRizComputeUnits::setPlatformVersionProvider([major] { return major; });
  }
};

TEST_F(VoridiRizComputeUnitsTest, AssignmentsPlaceEachStageAsTabled) {
  // Fields follow stage order (albert, postAlbert, alignment, prosody, noise, vocoder, tail). Only
  // noise and tail run on CPU and GPU; every other stage uses the Neural Engine.
  const VoridiRizComputeUnits tailGpu{U::cpuAndNeuralEngine, U::cpuAndNeuralEngine, U::cpuAndNeuralEngine,
                                      U::cpuAndNeuralEngine, U::cpuAndGPU,          U::cpuAndNeuralEngine,
                                      U::cpuAndGPU};
  EXPECT_EQ(VoridiRizComputeUnits::aneTailGpu(), tailGpu);
  VoridiRizComputeUnits tailCpu = tailGpu;
  tailCpu.noise = U::cpuOnly;
  tailCpu.tail = U::cpuOnly;
  EXPECT_EQ(VoridiRizComputeUnits::aneTailCpu(), tailCpu);
  // The three uniform presets put every stage on one unit, whatever the stage.
  for (const VoridiRizStage stage : VoridiRizStages::allCases) {
    EXPECT_EQ(VoridiRizComputeUnits::allAne().units(stage), U::cpuAndNeuralEngine);
    EXPECT_EQ(VoridiRizComputeUnits::cpuAndGpu().units(stage), U::cpuAndGPU);
    EXPECT_EQ(VoridiRizComputeUnits::cpuOnly().units(stage), U::cpuOnly);
  }
  EXPECT_EQ(tailCpu.units(VoridiRizStage::noise), U::cpuOnly);
  EXPECT_EQ(tailCpu.units(VoridiRizStage::vocoder), U::cpuAndNeuralEngine);
  VoridiRizComputeUnits moved = VoridiRizComputeUnits::allAne();
  // Changing a single field breaks equality, so operator== compares every stage.
  moved.prosody = U::all;
  EXPECT_NE(moved, VoridiRizComputeUnits::allAne());
}

TEST_F(VoridiRizComputeUnitsTest, TheDefaultMovesNoiseAndTailToTheCpuFromMajorVersion27) {
  // No provider is installed here, so the default falls back to the GPU-tail assignment.
  EXPECT_EQ(VoridiRizComputeUnits::defaultUnits(), VoridiRizComputeUnits::aneTailGpu()) << "no version reported";
  const struct {
    std::optional<int> major;
    VoridiRizComputeUnits expected;
  } rows[] = {{26, VoridiRizComputeUnits::aneTailGpu()},
              {27, VoridiRizComputeUnits::aneTailCpu()},
              {28, VoridiRizComputeUnits::aneTailCpu()},
              {std::nullopt, VoridiRizComputeUnits::aneTailGpu()}};
  for (const auto& row : rows) {
    runOn(row.major);
    // nullopt prints as -1 in a failure message, so a failing row can still be identified.
    EXPECT_EQ(VoridiRizComputeUnits::defaultUnits(), row.expected) << row.major.value_or(-1);
    // The automatic preset always follows defaultUnits, including the version switch at 27.
    EXPECT_EQ(VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset::automatic), row.expected);
  }
}

TEST_F(VoridiRizComputeUnitsTest, PresetsMapInDeclarationOrder) {
  runOn(26);
  EXPECT_EQ(VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset::automatic), VoridiRizComputeUnits::aneTailGpu());
  EXPECT_EQ(VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset::allAccelerator), VoridiRizComputeUnits::allAne());
  EXPECT_EQ(VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset::cpuAndGpu), VoridiRizComputeUnits::cpuAndGpu());
  EXPECT_EQ(VoridiRizComputeUnits::fromPreset(TtsComputeUnitPreset::cpuOnly), VoridiRizComputeUnits::cpuOnly());
}

}  // namespace
}  // namespace tessaro
