/*
 * Converts a model manifest to and from JSON using nlohmann's insertion-ordered json type. toJson
 * builds the document top-down through descriptionToJson, featureToJson and constraintToJson;
 * fromJson walks it the same way through the matching readers. Each reader takes a where string
 * such as "description.inputs[2].name" that locates the value in error messages. The readers
 * report problems by throwing a local ManifestProblem, which fromJson, the public entry point,
 * turns into an invalidModel MLError prefixed with the origin, as it also does with any exception
 * the JSON library throws. isSafeRelativePath checks weight paths for this reader and for the
 * folder writer and loader.
 */
#include "platform/ml/ModelManifest.h"

#include "platform/ml/MLError.h"

#include <nlohmann/json.hpp>

namespace platform::ml {
namespace {

using Json = nlohmann::ordered_json;

struct ManifestProblem {
  std::string text;
};

[[noreturn]] void problem(const std::string& text) { throw ManifestProblem{text}; }

// Requires an object that holds the key; a missing key is reported with both the key and the place
// where it was expected.
const Json& member(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object()) problem(where + " is not an object");
  auto it = object.find(key);
  if (it == object.end()) problem(where + " has no \"" + key + "\"");
  return *it;
}

std::string text(const Json& value, const std::string& where) {
  if (!value.is_string()) problem(where + " is not a string");
  return value.get<std::string>();
}

// Only JSON integers pass: 3.0 or "3" is rejected rather than converted.
int64_t integer(const Json& value, const std::string& where) {
  if (!value.is_number_integer()) problem(where + " is not an integer");
  return value.get<int64_t>();
}

std::vector<int64_t> integers(const Json& value, const std::string& where) {
  if (!value.is_array()) problem(where + " is not a list");
  std::vector<int64_t> result;
  // Each element is located separately, so a bad element reports its own position, for example
  // "description.inputs[0].shape[2] is not an integer".
  for (std::size_t i = 0; i < value.size(); ++i) result.push_back(integer(value[i], where + "[" + std::to_string(i) + "]"));
  return result;
}

DataType dataType(const Json& value, const std::string& where) {
  auto type = dataTypeFromName(text(value, where));
  // The value was already checked to be a string, so reading it again for the message is well
  // defined.
  if (!type) problem(where + " names no element type: " + value.get<std::string>());
  return *type;
}

// Adds the array fields to an object that already holds its name and type, which lets features and
// states share one encoding; only the active shape constraint kind is written.
Json constraintToJson(const MultiArrayConstraint& constraint, Json object) {
  object["dataType"] = dataTypeName(constraint.dataType);
  object["shape"] = constraint.shape;
  const auto& shapes = constraint.shapeConstraint;
  if (shapes.kind == ShapeConstraint::Kind::enumerated) object["enumeratedShapes"] = shapes.enumeratedShapes;
  if (shapes.kind == ShapeConstraint::Kind::range) {
    Json ranges = Json::array();
    // Each range is written as a two-element list [lower, upper], matching the pair that the
    // reader requires.
    for (const auto& range : shapes.sizeRanges) ranges.push_back({range.lowerBound, range.upperBound});
    object["sizeRanges"] = ranges;
  }
  return object;
}

MultiArrayConstraint constraintFromJson(const Json& object, const std::string& where) {
  MultiArrayConstraint constraint;
  constraint.dataType = dataType(member(object, "dataType", where), where + ".dataType");
  // The shape is optional; when it is absent, the constraint's default shape is left untouched.
  if (object.contains("shape")) constraint.shape = integers(object["shape"], where + ".shape");
  // enumeratedShapes wins when both keys appear, and sizeRanges is then not read at all. An empty
  // enumeration is refused, while an empty range list is accepted.
  if (object.contains("enumeratedShapes")) {
    const Json& shapes = object["enumeratedShapes"];
    if (!shapes.is_array() || shapes.empty()) problem(where + ".enumeratedShapes is not a non-empty list");
    constraint.shapeConstraint.kind = ShapeConstraint::Kind::enumerated;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      constraint.shapeConstraint.enumeratedShapes.push_back(
          integers(shapes[i], where + ".enumeratedShapes[" + std::to_string(i) + "]"));
    }
  } else if (object.contains("sizeRanges")) {
    const Json& ranges = object["sizeRanges"];
    if (!ranges.is_array()) problem(where + ".sizeRanges is not a list");
    constraint.shapeConstraint.kind = ShapeConstraint::Kind::range;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      auto bounds = integers(ranges[i], where + ".sizeRanges[" + std::to_string(i) + "]");
      // A range with one or three bounds is refused here, after its elements were checked to be
      // integers.
      if (bounds.size() != 2) problem(where + ".sizeRanges[" + std::to_string(i) + "] is not a pair");
      constraint.shapeConstraint.sizeRanges.push_back({bounds[0], bounds[1]});
    }
  }
  return constraint;
}

Json featureToJson(const FeatureDescription& feature) {
  Json object{{"name", feature.name}, {"type", featureTypeName(feature.type)}, {"optional", feature.isOptional}};
  if (feature.multiArrayConstraint) return constraintToJson(*feature.multiArrayConstraint, object);
  return object;
}

FeatureDescription featureFromJson(const Json& object, const std::string& where) {
  FeatureDescription feature;
  feature.name = text(member(object, "name", where), where + ".name");
  auto type = featureTypeFromName(text(member(object, "type", where), where + ".type"));
  if (!type) problem(where + ".type names no feature type");
  feature.type = *type;
  // A missing optional leaves the feature's default; a present one must be a real Boolean, not 0
  // or 1.
  if (object.contains("optional")) {
    if (!object["optional"].is_boolean()) problem(where + ".optional is not a Boolean");
    feature.isOptional = object["optional"].get<bool>();
  }
  // Array details are read only for a multiArray feature that has a dataType; on other features
  // such keys are ignored.
  if (feature.type == FeatureType::multiArray && object.contains("dataType")) {
    feature.multiArrayConstraint = constraintFromJson(object, where);
  }
  return feature;
}

Json descriptionToJson(const ModelDescription& description) {
  Json inputs = Json::array(), outputs = Json::array(), states = Json::array();
  for (const auto& input : description.inputs) inputs.push_back(featureToJson(input));
  for (const auto& output : description.outputs) outputs.push_back(featureToJson(output));
  for (const auto& state : description.states) {
    // A state is encoded as its array constraint plus its name, with strides added only when it
    // has any.
    Json object = constraintToJson(state.arrayConstraint, {{"name", state.name}});
    if (!state.strides.empty()) object["strides"] = state.strides;
    states.push_back(std::move(object));
  }
  Json metadata = Json::object();
  for (const auto& [key, value] : description.creatorDefinedMetadata) metadata[key] = value;
  // All four keys are always written, even as empty lists or an empty object, although the reader
  // treats states and metadata as optional.
  return Json{{"inputs", inputs}, {"outputs", outputs}, {"states", states}, {"creatorDefinedMetadata", metadata}};
}

ModelDescription descriptionFromJson(const Json& object, const std::string& where) {
  ModelDescription description;
  // Reads a required list-valued key. It is also used for states once their presence is known, so
  // a states value that is present but not a list is still an error.
  auto list = [&](const char* key) -> const Json& {
    const Json& value = member(object, key, where);
    if (!value.is_array()) problem(where + "." + key + " is not a list");
    return value;
  };
  const Json& inputs = list("inputs");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    description.inputs.push_back(featureFromJson(inputs[i], where + ".inputs[" + std::to_string(i) + "]"));
  }
  const Json& outputs = list("outputs");
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    description.outputs.push_back(featureFromJson(outputs[i], where + ".outputs[" + std::to_string(i) + "]"));
  }
  if (object.contains("states")) {
    const Json& states = list("states");
    for (std::size_t i = 0; i < states.size(); ++i) {
      const std::string at = where + ".states[" + std::to_string(i) + "]";
      StateDescription state{text(member(states[i], "name", at), at + ".name"), constraintFromJson(states[i], at), {}};
      // A state must have a fixed shape: non-empty and with no negative extent, unlike feature
      // shapes, which are not checked this way.
      if (state.arrayConstraint.shape.empty()) problem(at + " has no fixed shape");
      for (int64_t extent : state.arrayConstraint.shape) {
        if (extent < 0) problem(at + ".shape has a negative extent");
      }
      if (states[i].contains("strides")) {
        state.strides = integers(states[i]["strides"], at + ".strides");
        // Strides, when given, need one non-negative value per dimension; for example, shape [2,
        // 3] takes strides such as [3, 1].
        if (state.strides.size() != state.arrayConstraint.shape.size()) problem(at + ".strides do not match its shape");
        for (int64_t stride : state.strides) {
          if (stride < 0) problem(at + ".strides has a negative stride");
        }
      }
      description.states.push_back(std::move(state));
    }
  }
  if (object.contains("creatorDefinedMetadata")) {
    const Json& metadata = object["creatorDefinedMetadata"];
    if (!metadata.is_object()) problem(where + ".creatorDefinedMetadata is not an object");
    for (const auto& [key, value] : metadata.items()) {
      // Every metadata value must be a string; numbers or nested objects are refused.
      description.creatorDefinedMetadata[key] = text(value, where + ".creatorDefinedMetadata." + key);
    }
  }
  return description;
}

}  // namespace

bool ModelManifest::isSafeRelativePath(std::string_view path) {
  // Rejects the empty path, an absolute path and any embedded NUL before splitting on "/";
  // backslashes are ordinary characters here.
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The loop runs one position past the end, so a trailing "/" yields a final empty component.
  // "a/b" gives "a" and "b", but "a/" and "a//b" each hit an empty component and fail.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ModelManifest::toJson() const {
  // With the ordered json type, keys appear in insertion order, so format, version and backend
  // come first.
  Json document{{"format", format}, {"version", version}, {"backend", backend}};
  Json params = Json::object();
  for (const auto& [key, value] : parameters) params[key] = value;
  document["parameters"] = params;
  document["description"] = descriptionToJson(description);
  // defaultFunction and functions are omitted when empty; parameters and weights are always
  // present, possibly empty.
  if (!defaultFunction.empty()) document["defaultFunction"] = defaultFunction;
  if (!functions.empty()) {
    Json named = Json::object();
    for (const auto& [name, function] : functions) named[name] = descriptionToJson(function);
    document["functions"] = named;
  }
  Json files = Json::array();
  for (const auto& weight : weights) {
    files.push_back({{"path", weight.path}, {"size", weight.size}, {"sha256", weight.sha256}});
  }
  document["weights"] = files;
  return document.dump(2) + "\n";
}

ModelManifest ModelManifest::fromJson(std::string_view textValue, const std::string& origin) {
  try {
    // Parse errors and JSON type errors throw nlohmann exceptions, which the second handler turns
    // into invalidModel.
    const Json document = Json::parse(textValue.begin(), textValue.end());
    if (!document.is_object()) problem("the manifest is not a JSON object");
    // Format and version are checked before anything else, so a document of another version fails
    // with that message rather than with an error about some field.
    if (text(member(document, "format", "the manifest"), "format") != format) {
      problem("the manifest is not of the format \"" + std::string(format) + "\"");
    }
    if (integer(member(document, "version", "the manifest"), "version") != version) {
      problem("the manifest's version is not " + std::to_string(version));
    }
    ModelManifest manifest;
    manifest.backend = text(member(document, "backend", "the manifest"), "backend");
    if (document.contains("parameters")) {
      const Json& params = document["parameters"];
      if (!params.is_object()) problem("parameters is not an object");
      for (const auto& [key, value] : params.items()) manifest.parameters[key] = text(value, "parameters." + key);
    }
    manifest.description = descriptionFromJson(member(document, "description", "the manifest"), "description");
    if (document.contains("defaultFunction")) manifest.defaultFunction = text(document["defaultFunction"], "defaultFunction");
    if (document.contains("functions")) {
      const Json& named = document["functions"];
      if (!named.is_object()) problem("functions is not an object");
      for (const auto& [name, function] : named.items()) {
        manifest.functions[name] = descriptionFromJson(function, "functions." + name);
      }
    }
    // Weights are optional. Each entry needs a safe path and a non-negative integer size, and a
    // missing sha256 leaves the digest empty.
    if (document.contains("weights")) {
      const Json& files = document["weights"];
      if (!files.is_array()) problem("weights is not a list");
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string at = "weights[" + std::to_string(i) + "]";
        WeightFileEntry entry;
        entry.path = text(member(files[i], "path", at), at + ".path");
        if (!isSafeRelativePath(entry.path)) problem(at + ".path \"" + entry.path + "\" leaves the model folder");
        const int64_t size = integer(member(files[i], "size", at), at + ".size");
        if (size < 0) problem(at + ".size is negative");
        // The cast happens only after the sign check, so the unsigned size never wraps.
        entry.size = static_cast<uint64_t>(size);
        if (files[i].contains("sha256")) entry.sha256 = text(files[i]["sha256"], at + ".sha256");
        manifest.weights.push_back(std::move(entry));
      }
    }
    return manifest;
  } catch (const ManifestProblem& failure) {
    // Both handlers name origin; the loader passes the manifest file's path, so the message tells
    // which folder is broken.
    throw MLError(MLError::Code::invalidModel, origin + ": " + failure.text);
  } catch (const nlohmann::json::exception& failure) {
    throw MLError(MLError::Code::invalidModel, origin + " is not a valid manifest: " + failure.what());
  }
}

}  // namespace platform::ml
