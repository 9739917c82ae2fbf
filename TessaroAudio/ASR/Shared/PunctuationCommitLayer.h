#pragma once
// Splits what a caller shows of a streaming transcript into committed text,
// which will not change any more, and ghost text, the tail that still may.
// Text is committed up to the last punctuation mark of each new hypothesis,
// at an end of utterance, on request, or (when enabled) once a hypothesis
// without a mark has stood unchanged for the debounce time. Every change is
// reported as a CommitLayerUpdate to the listener and returned.
//
// The layer takes the uncommitted hypothesis: whoever drives it passes the
// recognizer's text after what the layer already committed.
//
// An actor: every operation runs under the layer's lock, the listener
// included (it may call back into the layer on its own thread). The debounce
// timer runs on the injected main loop, holds the layer weakly, and is
// cancelled by any newer call and by the layer's destruction; a timer that
// already woke checks a generation number, so a superseded one never commits.

#include "platform/core/MainLoop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tessaro {

struct CommitReason {
  enum class Kind { punctuation, debounceTimeout, manualCommit, endOfUtterance };
  Kind kind = Kind::manualCommit;
  // The mark (one user-perceived character) for `punctuation`; empty otherwise.
  std::string mark;

  static CommitReason punctuation(std::string mark) { return {Kind::punctuation, std::move(mark)}; }
  static CommitReason debounceTimeout() { return {Kind::debounceTimeout, {}}; }
  static CommitReason manualCommit() { return {Kind::manualCommit, {}}; }
  static CommitReason endOfUtterance() { return {Kind::endOfUtterance, {}}; }
  bool operator==(const CommitReason&) const = default;
};

struct CommitLayerUpdate {
  std::string committedText;
  std::string ghostText;
  // The committed text followed directly by the ghost text.
  std::string totalText;
  // Absent when the update committed nothing.
  std::optional<CommitReason> lastCommitReason;
  std::chrono::system_clock::time_point timestamp;
};

class PunctuationCommitLayer : public std::enable_shared_from_this<PunctuationCommitLayer> {
public:
  using UpdateCallback = std::function<void(const CommitLayerUpdate& update)>;

  // `debounceTimeout` in seconds must be finite and not negative
  // (std::invalid_argument otherwise); `punctuationMarks` are user-perceived
  // characters ("." "?" "。"). The loop is held weakly: once it is gone no
  // timer is started.
  static std::shared_ptr<PunctuationCommitLayer> create(double debounceTimeout, std::set<std::string> punctuationMarks,
                                                        bool commitOnTimeout, std::weak_ptr<platform::MainLoop> loop);
  ~PunctuationCommitLayer();
  PunctuationCommitLayer(const PunctuationCommitLayer&) = delete;
  PunctuationCommitLayer& operator=(const PunctuationCommitLayer&) = delete;

  CommitLayerUpdate processPartialText(const std::string& text);
  CommitLayerUpdate processEOU();
  CommitLayerUpdate manualCommit();
  // Forgets all text and reports an update with three empty texts.
  void reset();
  void setUpdateCallback(UpdateCallback callback);

  std::string committedText() const;
  std::string ghostText() const;
  std::chrono::system_clock::time_point lastUpdateTime() const;

private:
  PunctuationCommitLayer(double debounceTimeout, std::set<std::string> punctuationMarks, bool commitOnTimeout,
                         std::weak_ptr<platform::MainLoop> loop);
  void invalidateDebounce();
  void startDebounceTimer();
  void debounceFired(std::uint64_t generation);
  CommitLayerUpdate commitGhost(CommitReason reason);
  CommitLayerUpdate makeUpdate(std::optional<CommitReason> reason) const;
  void report(const CommitLayerUpdate& update) const;

  const double debounceTimeout_;
  const std::set<std::string> punctuationMarks_;
  const bool commitOnTimeout_;
  const std::weak_ptr<platform::MainLoop> loop_;

  mutable std::recursive_mutex mutex_;
  std::string committedText_;
  std::string ghostText_;
  std::chrono::system_clock::time_point lastUpdateTime_;
  std::optional<platform::MainLoop::TimerId> debounceTask_;
  std::uint64_t debounceGeneration_ = 0;
  UpdateCallback updateCallback_;
};

}  // namespace tessaro
