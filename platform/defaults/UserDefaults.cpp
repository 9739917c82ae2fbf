/*
 * Implements typed defaults over a map guarded by one mutex, with a JSON-file backend. Each change
 * edits a copy of the map, passes the copy to persist and only then replaces the live map, so a
 * failed save keeps the old values. The file backend loads once when constructed and rewrites the
 * whole file on each change. It stores each value as a type-tagged object, with bytes in base64,
 * and renames an unreadable file aside.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/files/AtomicWrite.h"
#include "platform/folders/Folders.h"
#include "platform/log/SystemLog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

template <class T>
std::optional<T> UserDefaultsStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A key stored as another type gives nullopt, just like a missing key.
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  return std::nullopt;
}

std::optional<UserDefaults::Data> UserDefaultsStore::data(const std::string& key) const { return get<Data>(key); }
std::optional<double> UserDefaultsStore::doubleValue(const std::string& key) const { return get<double>(key); }
std::optional<bool> UserDefaultsStore::boolValue(const std::string& key) const { return get<bool>(key); }
std::optional<std::string> UserDefaultsStore::string(const std::string& key) const { return get<std::string>(key); }

void UserDefaultsStore::put(const std::string& key, std::optional<Value> value) {
  std::lock_guard lock(mutex_);
  // persist sees the new state while values_ still holds the old one, in case it throws. Removing
  // a missing key still persists.
  Values next = values_;
  if (value)
    next[key] = std::move(*value);
  else
    next.erase(key);
  persist(next);
  values_ = std::move(next);
}

void UserDefaultsStore::setData(const std::string& key, const Data& value) { put(key, Value(value)); }
void UserDefaultsStore::setDouble(const std::string& key, double value) { put(key, Value(value)); }
void UserDefaultsStore::setBool(const std::string& key, bool value) { put(key, Value(value)); }
void UserDefaultsStore::setString(const std::string& key, const std::string& value) { put(key, Value(value)); }
void UserDefaultsStore::remove(const std::string& key) { put(key, std::nullopt); }

// The file holds one object: key → {"type": "data"|"double"|"bool"|"string", "value": …}.
// Data is kept in base64, so any bytes survive the JSON text.
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(const UserDefaults::Data& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t k = 0; k < 3; ++k)
      chunk = (chunk << 8) | (k < n ? std::to_integer<std::uint32_t>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out.push_back(k <= n ? kBase64[(chunk >> (18 - 6 * k)) & 0x3F] : '=');
  }
  return out;
}

UserDefaults::Data fromBase64(const std::string& text) {
  if (text.size() % 4 != 0) throw std::runtime_error("malformed base64 data");
  UserDefaults::Data out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t chunk = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::uint32_t sextet = 0;
      // '=' is accepted only in the last group and only in its third or fourth place. After one
      // appears, the padding check rejects any later symbol.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++padding;
      } else if (const char* found = std::strchr(kBase64, c); c != '\0' && found != nullptr && padding == 0) {
        sextet = static_cast<std::uint32_t>(found - kBase64);
      } else {
        throw std::runtime_error("malformed base64 data");
      }
      chunk = (chunk << 6) | sextet;
    }
    // Each '=' drops one output byte, so a group ending in "==" yields one byte.
    for (int k = 0; k < 3 - padding; ++k) out.push_back(static_cast<std::byte>((chunk >> (16 - 8 * k)) & 0xFF));
  }
  return out;
}

json encode(const UserDefaultsStore::Value& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, UserDefaults::Data>) {
          return {{"type", "data"}, {"value", toBase64(v)}};
        } else if constexpr (std::is_same_v<T, double>) {
          return {{"type", "double"}, {"value", v}};
        } else if constexpr (std::is_same_v<T, bool>) {
          return {{"type", "bool"}, {"value", v}};
        } else {
          return {{"type", "string"}, {"value", v}};
        }
      },
      value);
}

UserDefaultsStore::Value decode(const json& entry) {
  // at() and get() throw on a missing field or a wrong JSON type, and an unknown tag throws too.
  // load turns any of these into a file moved aside.
  const std::string type = entry.at("type").get<std::string>();
  const json& value = entry.at("value");
  if (type == "data") {
    return fromBase64(value.get<std::string>());
  }
  if (type == "double") return value.get<double>();
  if (type == "bool") return value.get<bool>();
  if (type == "string") return value.get<std::string>();
  throw std::runtime_error("unknown value type \"" + type + "\"");
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Local time to the second: fourteen digits with a hyphen after the eighth. Two failures in the
  // same second are told apart by the numeric suffix in load.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

JsonFileUserDefaults::JsonFileUserDefaults(fs::path folder) : file_(folder / "defaults.json") {
  // Created here so that later saves have a folder to write into.
  createPrivateDirectory(folder);
  load();
}

fs::path JsonFileUserDefaults::defaultFolder() { return XdgFolders::shared().configuration() / "Tolvane Voice"; }

void JsonFileUserDefaults::load() {
  std::error_code error;
  // A missing file, or one whose existence cannot be checked, leaves the store empty and logs
  // nothing.
  if (!fs::exists(file_, error)) return;
  try {
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the file");
    const json document = json::parse(in);
    Values loaded;
    for (const auto& [key, entry] : document.items()) loaded.emplace(key, decode(entry));
    // Entries are decoded into a separate map, so one bad entry rejects the whole file.
    values_ = std::move(loaded);
  } catch (const std::exception& failure) {
    // Keep the file for the user to inspect or recover; start empty.
    fs::path aside = file_;
    aside += ".corrupt-" + timestamp();
    // Adds -1, -2 and so on until the name is unused, so an earlier aside file is not replaced.
    for (int n = 1; fs::exists(aside, error); ++n) {
      aside = file_;
      aside += ".corrupt-" + timestamp() + "-" + std::to_string(n);
    }
    // The error-code form means a failed rename is reported in the log instead of being thrown out
    // of the constructor.
    fs::rename(file_, aside, error);
    std::ostringstream message;
    message << "user defaults at " << file_.string() << " could not be read (" << failure.what() << "); ";
    if (error)
      message << "it could not be moved aside either (" << error.message() << ")";
    else
      message << "kept as " << aside.string();
    systemLog()->write(LogLevel::error, "TolvaneVoice", "defaults", message.str());
    values_.clear();
  }
}

void JsonFileUserDefaults::persist(const Values& values) {
  json document = json::object();
  for (const auto& [key, value] : values) document[key] = encode(value);
  // Written with two-space indentation. An exception from the write reaches put, which then keeps
  // the previous values.
  writeFileAtomically(file_, document.dump(2));
}

}  // namespace platform
