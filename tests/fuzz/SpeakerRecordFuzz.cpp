// The speaker database's records: any JSON (one record or an array of them)
// gives speakers or one of the errors the strict readers throw (a missing key,
// a value of another type), never another exception or a crash; a record
// that reads is written back as text and reads again as the same record.

#include "TessaroAudio/Diarizer/Clustering/Speaker.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

// What the strict readers throw: a key that is not there (out_of_range 403)
// or a value of another type (type_error 302).
bool isRefusal(const Json::exception& error) {
  constexpr int missingKey = 403;
  constexpr int wrongType = 302;
  return (dynamic_cast<const Json::out_of_range*>(&error) != nullptr && error.id == missingKey) ||
         (dynamic_cast<const Json::type_error*>(&error) != nullptr && error.id == wrongType);
}

void readRecord(const Json& record) {
  Json written;
  try {
    written = Json::parse(tessaro::Speaker::fromJSON(record).toJSON().dump());
  } catch (const Json::exception& error) {
    if (!isRefusal(error)) std::abort();
    return;
  }
  try {
    if (tessaro::Speaker::fromJSON(written).toJSON() != written) std::abort();
  } catch (const Json::exception&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tolvane::fuzz::asText(data, size);
  const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded()) return 0;
  if (document.is_array()) {
    for (const Json& record : document) readRecord(record);
  } else {
    readRecord(document);
  }
  return 0;
}
