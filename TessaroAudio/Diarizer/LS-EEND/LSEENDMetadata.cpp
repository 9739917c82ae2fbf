/*
 * Decodes the model's JSON configuration into LSEENDMetadata, writes it back under camelCase
 * names, and checks that the values can size the model's arrays. decode re-keys every JSON member
 * to camelCase first, so snake_case keys and keys that are already camelCase both match. It then
 * reads each field through helpers that throw nlohmann's own error types. validate is separate
 * from decode and must run before anything is sized. It checks ranges first, then the int limit of
 * the mel front end, then every product of sizes that later becomes an array shape or a sample
 * count.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"

#include <cctype>
#include <cmath>
#include <vector>
#include <map>
#include <utility>

namespace tessaro {

namespace {

using Json = nlohmann::json;

// Drops each underscore and upper-cases the character after it, so "chunk_size" becomes
// "chunkSize". A trailing underscore vanishes, and "a__b" becomes "aB".
std::string camelCase(const std::string& key) {
  std::string result;
  bool upper = false;
  for (char c : key) {
    if (c == '_') {
      upper = true;
      continue;
    }
    result += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return result;
}

// A missing key raises out_of_range with id 403, the kind json::at throws, so callers see only
// nlohmann error types.
const Json& required(const std::map<std::string, const Json*>& fields, const char* name) {
  const auto found = fields.find(name);
  if (found == fields.end()) throw Json::out_of_range::create(403, std::string("key '") + name + "' not found", nullptr);
  return *found->second;
}

int64_t integer(const std::map<std::string, const Json*>& fields, const char* name) {
  const Json& value = required(fields, name);
  // Only integer JSON numbers pass, so 4.0 is refused. Unsigned values above INT64_MAX are refused
  // before get<int64_t>() could wrap them.
  if (!value.is_number_integer())
    throw Json::type_error::create(302, std::string("\"") + name + "\" must be an integer", &value);
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    throw Json::type_error::create(302, std::string("\"") + name + "\" is out of range", &value);
  return value.get<int64_t>();
}

// True when the running product of all factors stays within int64_t. An empty list and any list
// that contains a zero both pass.
bool multiplies(const std::vector<int64_t>& factors) {
  int64_t product = 1;
  for (int64_t factor : factors)
    if (__builtin_mul_overflow(product, factor, &product)) return false;
  return true;
}

}  // namespace

int64_t LSEENDMetadata::nFFT() const {
  // Doubles from 1 until winLength is reached: 400 gives 512, 512 stays 512, and 1 gives 1. The
  // second bound stops the doubling before it could overflow.
  int64_t n = 1;
  while (n < winLength && n <= INT64_MAX / 2) n *= 2;
  return n;
}

LSEENDMetadata LSEENDMetadata::decode(const std::string& text) {
  const Json json = Json::parse(text);
  if (!json.is_object()) throw Json::type_error::create(302, "the metadata must be an object", &json);
  std::map<std::string, const Json*> fields;
  // The map holds pointers into json, which lives until decode returns. If two keys convert to the
  // same name, the one later in the object's iteration order wins.
  for (const auto& [key, value] : json.items()) fields[camelCase(key)] = &value;

  LSEENDMetadata m;
  m.chunkSize = integer(fields, "chunkSize");
  const Json& duration = required(fields, "frameDurationSeconds");
  if (!duration.is_number())
    throw Json::type_error::create(302, "\"frameDurationSeconds\" must be a number", &duration);
  // The value is narrowed to float here, so doubles beyond float's precision lose digits.
  m.frameDurationSeconds = duration.get<float>();
  m.maxSpeakers = integer(fields, "maxSpeakers");
  m.sampleRate = integer(fields, "sampleRate");
  m.maxNspks = integer(fields, "maxNspks");
  m.hopLength = integer(fields, "hopLength");
  m.winLength = integer(fields, "winLength");
  m.nMels = integer(fields, "nMels");
  m.contextSize = integer(fields, "contextSize");
  m.subsampling = integer(fields, "subsampling");
  m.convDelay = integer(fields, "convDelay");
  m.nUnits = integer(fields, "nUnits");
  m.nHeads = integer(fields, "nHeads");
  m.encNLayers = integer(fields, "encNLayers");
  m.decNLayers = integer(fields, "decNLayers");
  m.convKernelSize = integer(fields, "convKernelSize");
  return m;
}

nlohmann::ordered_json LSEENDMetadata::encode() const {
  nlohmann::ordered_json json;
  json["chunkSize"] = chunkSize;
  json["frameDurationSeconds"] = frameDurationSeconds;
  json["maxSpeakers"] = maxSpeakers;
  json["sampleRate"] = sampleRate;
  json["maxNspks"] = maxNspks;
  json["hopLength"] = hopLength;
  json["winLength"] = winLength;
  json["nMels"] = nMels;
  json["contextSize"] = contextSize;
  json["subsampling"] = subsampling;
  json["convDelay"] = convDelay;
  json["nUnits"] = nUnits;
  json["nHeads"] = nHeads;
  json["encNLayers"] = encNLayers;
  json["decNLayers"] = decNLayers;
  json["convKernelSize"] = convKernelSize;
  return json;
}

void LSEENDMetadata::validate() const {
  const auto refuse = [](const std::string& field, const std::string& why) {
    return LSEENDError::initializationFailed("Invalid LS-EEND metadata: " + field + " " + why);
  };
  const std::pair<const char*, int64_t> sizes[] = {
      {"chunkSize", chunkSize},   {"maxSpeakers", maxSpeakers}, {"sampleRate", sampleRate},
      {"maxNspks", maxNspks},     {"hopLength", hopLength},     {"winLength", winLength},
      {"nMels", nMels},           {"subsampling", subsampling}, {"nUnits", nUnits},
      {"nHeads", nHeads},         {"encNLayers", encNLayers},   {"decNLayers", decNLayers},
      {"convKernelSize", convKernelSize},
  };
  // Checks run in table order and stop at the first failure, so with chunkSize 0 and nMels 0 only
  // chunkSize is named.
  for (const auto& [field, value] : sizes)
    if (value < 1) throw refuse(field, std::to_string(value) + " is below 1");
  if (contextSize < 0) throw refuse("contextSize", std::to_string(contextSize) + " is below 0");
  if (convDelay < 0) throw refuse("convDelay", std::to_string(convDelay) + " is below 0");
  if (!(std::isfinite(frameDurationSeconds) && frameDurationSeconds > 0))
    throw refuse("frameDurationSeconds", "must be positive and finite");
  // headDim truncates nUnits / nHeads, and this check keeps it at least 1; 6 units and 4 heads
  // still give headDim 1.
  if (nUnits < nHeads) throw refuse("nUnits", std::to_string(nUnits) + " is below nHeads " + std::to_string(nHeads));
  // The mel front end takes its sizes as int, the FFT size (the power of two
  // covering the window) included.
  constexpr int64_t largestFrontEndSize = int64_t{1} << 30;
  // With winLength at most 2^30, the smallest power of two covering it is also at most 2^30, so
  // nFFT fits an int as well.
  const std::pair<const char*, int64_t> frontEndSizes[] = {
      {"sampleRate", sampleRate}, {"nMels", nMels}, {"hopLength", hopLength}, {"winLength", winLength}};
  for (const auto& [field, value] : frontEndSizes)
    if (value > largestFrontEndSize)
      throw refuse(field, std::to_string(value) + " is beyond the mel front end's " +
                              std::to_string(largestFrontEndSize));
  const int64_t head = headDim();
  // The first four entries match the element counts of the state arrays LSEENDState allocates, in
  // the same order. The rest bound chunk buffers and sample counts. A field may be blamed by more
  // than one entry.
  const std::pair<const char*, std::vector<int64_t>> shapes[] = {
      {"encNLayers", {encNLayers, nHeads, head, head}},
      {"convKernelSize", {encNLayers, convKernelSize, nUnits}},
      {"convDelay", {nUnits, 2, convDelay}},
      {"decNLayers", {decNLayers, maxNspks, nHeads, head, head}},
      {"maxSpeakers", {chunkSize, maxSpeakers}},
      {"convDelay", {convDelay, subsampling, hopLength}},
      {"chunkSize", {chunkSize, subsampling, hopLength, 2}},
      {"contextSize", {contextSize, 2}},
  };
  for (const auto& [field, factors] : shapes)
    if (!multiplies(factors)) throw refuse(field, "makes a state or chunk size beyond 64 bits");
  int64_t chunkFrames = 0;
  // chunkSize + 2·contextSize + 1, times subsampling, is at least melFrames because subsampling is
  // at least 1. With chunkSize 10, subsampling 10 and contextSize 7, melFrames is 105 and the
  // bound is 250, so bounding the larger value covers the mel buffer. 2·contextSize was already
  // checked above.
  if (__builtin_add_overflow(chunkSize, 2 * contextSize + 1, &chunkFrames) ||
      !multiplies({chunkFrames, subsampling, nMels, 2}))
    throw refuse("contextSize", "makes a chunk size beyond 64 bits");
  // The samples a drain feeds: the context and the delayed frames, and half an FFT.
  int64_t drainedFrames = 0;
  int64_t drainedSamples = 0;
  // Drained samples are (contextSize + convDelay·subsampling)·hopLength + nFFT/2. For example,
  // context 7, delay 2, subsampling 10, hop 160 and nFFT 512 give 27·160 + 256 = 4576.
  if (__builtin_add_overflow(contextSize, convDelay * subsampling, &drainedFrames) ||
      __builtin_mul_overflow(drainedFrames, hopLength, &drainedSamples) ||
      __builtin_add_overflow(drainedSamples, nFFT() / 2, &drainedSamples))
    throw refuse("contextSize", "makes the samples of a drain beyond 64 bits");
}

}  // namespace tessaro
