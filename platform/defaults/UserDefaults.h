#pragma once
// User defaults: small values kept by key across runs (the settings document,
// per-model warm-up times). Values are typed; reading a key as another type
// than it was stored with gives nullopt.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class UserDefaults {
public:
  using Data = std::vector<std::byte>;

  virtual ~UserDefaults() = default;

  // All members are thread-safe.
  virtual std::optional<Data> data(const std::string& key) const = 0;
  virtual std::optional<double> doubleValue(const std::string& key) const = 0;
  virtual std::optional<bool> boolValue(const std::string& key) const = 0;
  virtual std::optional<std::string> string(const std::string& key) const = 0;

  // Setters store at once. A store that cannot be saved throws and keeps the
  // previous value.
  virtual void setData(const std::string& key, const Data& value) = 0;
  virtual void setDouble(const std::string& key, double value) = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// The shared value store of both backends.
class UserDefaultsStore : public UserDefaults {
public:
  using Value = std::variant<Data, double, bool, std::string>;

  std::optional<Data> data(const std::string& key) const override;
  std::optional<double> doubleValue(const std::string& key) const override;
  std::optional<bool> boolValue(const std::string& key) const override;
  std::optional<std::string> string(const std::string& key) const override;
  void setData(const std::string& key, const Data& value) override;
  void setDouble(const std::string& key, double value) override;
  void setBool(const std::string& key, bool value) override;
  void setString(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;

protected:
  using Values = std::map<std::string, Value>;
  // Called with the lock held after each change, with the new values; throwing
  // rolls the change back.
  virtual void persist(const Values& values) { (void)values; }

  mutable std::mutex mutex_;
  Values values_;

private:
  template <class T>
  std::optional<T> get(const std::string& key) const;
  void put(const std::string& key, std::optional<Value> value);
};

// In memory only, for tests.
class InMemoryUserDefaults final : public UserDefaultsStore {};

// One JSON file, rewritten whole and atomically on every change. An
// unreadable or corrupt file is moved aside (kept, never deleted), logged,
// and the store starts empty.
class JsonFileUserDefaults final : public UserDefaultsStore {
public:
  // The file "defaults.json" in `folder` (created 0700 when missing).
  explicit JsonFileUserDefaults(std::filesystem::path folder);

  // "<configuration>/Tolvane Voice" of the process's XDG folders.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& file() const { return file_; }

protected:
  void persist(const Values& values) override;

private:
  void load();
  std::filesystem::path file_;
};

}  // namespace platform
