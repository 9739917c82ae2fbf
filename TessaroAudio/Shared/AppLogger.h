#pragma once
// The speech package's logger. Every component holds one with its own
// category; entries go to the system log under a subsystem and that category,
// and warnings, errors and faults also go at once to standard error as one
// line: "[HH:mm:ss.SSS] [WARN] [TessaroAudio.<category>] <message>".

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// An immutable value: copy it freely and use it from any thread at once.
class AppLogger {
public:
  enum class Level : int { debug = 0, info = 1, notice = 2, warning = 3, error = 4, fault = 5 };

  // The level with this raw value, or nullopt outside 0…5.
  static std::optional<Level> levelFromRaw(int raw);
  // "DEBUG", "INFO", "NOTICE", "WARN", "ERROR", "FAULT".
  static std::string_view consoleWord(Level level);

  // The subsystem identifier new loggers use unless given one.
  static constexpr std::string_view packageSubsystem = "com.tessaroinference.TessaroAudio";

  // Reads defaultSubsystem() once, now: a later change does not affect this logger.
  explicit AppLogger(std::string category);
  AppLogger(std::string subsystem, std::string category);

  void debug(std::string_view message) const { log(Level::debug, message); }
  void info(std::string_view message) const { log(Level::info, message); }
  void notice(std::string_view message) const { log(Level::notice, message); }
  void warning(std::string_view message) const { log(Level::warning, message); }
  void error(std::string_view message) const { log(Level::error, message); }
  void fault(std::string_view message) const { log(Level::fault, message); }

  // Never throws and never fails the caller.
  void log(Level level, std::string_view message) const;

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

  // Process-wide; safe to read and write from any thread.
  static std::string defaultSubsystem();
  static void setDefaultSubsystem(std::string subsystem);

  // Writes one console line for `level` (all six levels have a word) to the
  // console descriptor, in one write on the caller's thread, with no lock.
  // The line names the package and the category, never the subsystem.
  static void logToConsoleSynchronously(Level level, std::string_view category, std::string_view message);

  // The file descriptor console lines go to: standard error unless a test
  // redirects it. Returns the previous descriptor. Thread-safe.
  static int setConsoleDescriptor(int fileDescriptor);

  // The console line for a formatted time: "[" + time + "] [WORD] [TessaroAudio." + category + "] "
  // + message + "\n". The message is appended unchanged.
  static std::string consoleLine(std::string_view time, Level level, std::string_view category,
                                 std::string_view message);

private:
  std::string subsystem_;
  std::string category_;
};

}  // namespace tessaro
