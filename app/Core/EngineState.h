#pragma once
// The dictation state: what the application is doing with the trigger right
// now, with the status line and symbol the menu shows for it. Equality is
// structural: two errors are equal when their messages are.

#include <string>

namespace tolvane {

class EngineState {
public:
  enum class Kind { idle, listening, transcribing, injecting, error };

  static EngineState idle() { return EngineState(Kind::idle, {}); }
  static EngineState listening() { return EngineState(Kind::listening, {}); }
  static EngineState transcribing() { return EngineState(Kind::transcribing, {}); }
  static EngineState injecting() { return EngineState(Kind::injecting, {}); }
  static EngineState error(std::string message) { return EngineState(Kind::error, std::move(message)); }

  EngineState() = default;

  Kind kind() const { return kind_; }
  bool is(Kind kind) const { return kind_ == kind; }
  // The error's message; empty for the other states.
  const std::string& message() const { return message_; }

  // "Idle", "Tolvane Listening…", …, "Error: " + message.
  std::string statusLine() const;
  // The name of the symbol shown beside the status line.
  const char* symbolName() const;
  // Listening, transcribing or injecting: a dictation is under way.
  bool isBusy() const;

  bool operator==(const EngineState&) const = default;

private:
  EngineState(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::idle;
  std::string message_;
};

}  // namespace tolvane
