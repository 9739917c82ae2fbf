#pragma once
// A scripted Mimi encoder for the cloning tests: "audio" [1, 1, 240000] in,
// "conditioning" [1, frames, width] out, where value (f, j) is
// 100 × the mean of the f-th 1920-sample frame of the input + j / 64
// (frames past the input's end read as silence). So each output frame depends
// on its own audio frame alone, and a wrong window, offset or order shows.
// The output can be float16 and laid out with padded rows.

#include "platform/ml/Float16.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tessaro::test {

struct MimiEncoderShape {
  int64_t frames = 125;
  int64_t width = 1024;
  platform::ml::DataType dataType = platform::ml::DataType::float32;
  int64_t rowPadding = 0;  // extra elements after each frame's row
};

inline float scriptedConditioning(const float* audio, int64_t frame, int64_t j) {
  double sum = 0;
  if (frame < 125)
    for (int64_t i = 0; i < 1920; ++i) sum += audio[frame * 1920 + i];
  return static_cast<float>(sum / 1920.0 * 100.0 + static_cast<double>(j) / 64.0);
}

inline platform::ml::ScriptedModel scriptedMimiEncoder(MimiEncoderShape shape) {
  namespace ml = platform::ml;
  ml::ScriptedModel model;
  model.description.inputs.push_back(ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, 240000}));
  model.description.outputs.push_back(
      ml::ModelDescription::arrayFeature("conditioning", shape.dataType, {1, shape.frames, shape.width}));
  model.recordInputs = false;
  model.predict = [shape](const ml::ScriptedCall& call) {
    const ml::MultiArray audio = call.input("audio");
    const float* samples = audio.data<float>();
    const int64_t row = shape.width + shape.rowPadding;
    ml::MultiArray storage({1, shape.frames, row}, shape.dataType);
    for (int64_t f = 0; f < shape.frames; ++f) {
      for (int64_t j = 0; j < shape.width; ++j) {
        const float value = scriptedConditioning(samples, f, j);
        if (shape.dataType == ml::DataType::float16) {
          storage.data<uint16_t>()[f * row + j] = ml::floatToHalf(value);
        } else {
          storage.data<float>()[f * row + j] = value;
        }
      }
    }
    ml::MultiArray conditioning =
        shape.rowPadding == 0 ? storage
                              : ml::MultiArray::view(storage, 0, {1, shape.frames, shape.width},
                                                     {shape.frames * row, row, 1});
    return ml::DictionaryFeatureProvider{{"conditioning", conditioning}};
  };
  return model;
}

// Registers the encoder under `name` and writes its compiled folder at `bundle`.
inline std::shared_ptr<platform::ml::ScriptHandle> writeScriptedMimiEncoder(const std::filesystem::path& bundle,
                                                                            const std::string& name,
                                                                            MimiEncoderShape shape = {}) {
  auto handle = platform::ml::ScriptedModels::registerScript(name, scriptedMimiEncoder(shape));
  std::filesystem::create_directories(bundle.parent_path());
  platform::ml::writeScriptedModel(bundle, name, handle->model().description);
  return handle;
}

}  // namespace tessaro::test
