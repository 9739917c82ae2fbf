/*
 * Pairs each state input of the streaming Mimi decoder with the output that returns its next
 * value. discover takes the first [1, 1, 1920] output as audio, then records every multi-array
 * input other than "latent" as a state with its shape. An output whose name equals a state input
 * pairs with that input directly. The remaining multi-array outputs are grouped by shape and
 * ordered by trailing number. Inputs are then walked in stateOrder, and each takes the front name
 * of its shape's queue.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsMimiKeys.h"

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"
#include "platform/ml/MultiArray.h"

#include <deque>
#include <set>

namespace tessaro {
namespace {

const std::vector<int64_t> audioShape{1, 1, 1920};

}  // namespace

PocketTtsMimiKeys::DiscoveryError PocketTtsMimiKeys::DiscoveryError::unmatchedStateInput(
    const std::string& name, const std::vector<int64_t>& shape) {
  return DiscoveryError(Kind::unmatchedStateInput, "PocketTTS Mimi decoder: no output of shape " +
                                                       platform::ml::MultiArray::describeShape(shape) +
                                                       " for state input '" + name + "'");
}

PocketTtsMimiKeys::DiscoveryError PocketTtsMimiKeys::DiscoveryError::missingAudioOutput() {
  return DiscoveryError(Kind::missingAudioOutput, "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
}

const std::vector<std::string>& PocketTtsMimiKeys::stateOrder() {
  static const std::vector<std::string> order{
      "upsample_partial", "attn0_cache",       "attn0_offset",      "attn1_cache",       "attn1_offset",
      "conv0_prev",       "conv0_first",       "convtr0_partial",   "res0_conv0_prev",   "res0_conv0_first",
      "res0_conv1_prev",  "res0_conv1_first",  "convtr1_partial",   "res1_conv0_prev",   "res1_conv0_first",
      "res1_conv1_prev",  "res1_conv1_first",  "convtr2_partial",   "res2_conv0_prev",   "res2_conv0_first",
      "res2_conv1_prev",  "res2_conv1_first",  "conv_final_prev",   "conv_final_first"};
  return order;
}

PocketTtsMimiKeys PocketTtsMimiKeys::discover(const platform::ml::Model& model) {
  return discover(model.modelDescription());
}

PocketTtsMimiKeys PocketTtsMimiKeys::discover(const platform::ml::ModelDescription& description) {
  PocketTtsMimiKeys keys;
  const platform::ml::FeatureDescription* audio = nullptr;
  for (const auto& output : description.outputs) {
    // Only the first match counts; later outputs of the same shape are treated as ordinary
    // outputs.
    if (output.multiArrayConstraint && output.multiArrayConstraint->shape == audioShape) {
      audio = &output;
      break;
    }
  }
  if (!audio) throw DiscoveryError::missingAudioOutput();
  keys.audioOutput = audio->name;

  for (const auto& input : description.inputs) {
    if (input.multiArrayConstraint && input.name != "latent") {
      keys.stateShapes[input.name] = input.multiArrayConstraint->shape;
    }
  }

  std::set<std::string> sameNamed;
  std::map<std::vector<int64_t>, std::vector<std::string>> byShape;
  for (const auto& output : description.outputs) {
    // Comparing addresses excludes the audio output even when its shape equals some state's shape.
    if (&output == audio) continue;
    // A name match counts even when that output has no multi-array constraint.
    if (keys.stateShapes.contains(output.name)) {
      sameNamed.insert(output.name);
    } else if (output.multiArrayConstraint) {
      byShape[output.multiArrayConstraint->shape].push_back(output.name);
    }
  }
  std::map<std::vector<int64_t>, std::deque<std::string>> groups;
  for (auto& [shape, names] : byShape) {
    PocketTtsLayerKeys::sortByKey(names, [](const std::string& name) { return PocketTtsLayerKeys::trailingNumber(name); });
    // A deque, so names can be consumed from the front in ascending order.
    groups[shape].assign(names.begin(), names.end());
  }

  // Within one shape, the input that comes earlier in stateOrder takes the lower-numbered output.
  // Example: attn0_cache and attn1_cache share a shape and the outputs are "var_12" and "var_7";
  // attn0_cache gets var_7 and attn1_cache gets var_12. Inputs missing from the model are skipped,
  // and leftover outputs are ignored.
  for (const auto& name : stateOrder()) {
    const auto shape = keys.stateShapes.find(name);
    if (shape == keys.stateShapes.end()) continue;
    if (sameNamed.contains(name)) {
      keys.stateMapping.push_back({name, name});
      continue;
    }
    const auto group = groups.find(shape->second);
    // Thrown when a shape has fewer unnamed outputs than the inputs that need them.
    if (group == groups.end() || group->second.empty()) {
      throw DiscoveryError::unmatchedStateInput(name, shape->second);
    }
    keys.stateMapping.push_back({name, group->second.front()});
    group->second.pop_front();
  }
  return keys;
}

}  // namespace tessaro
