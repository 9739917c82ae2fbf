#pragma once
// A multilingual recognizer over the decoding scripts, and what one run of
// it leaves: the finished text and timings, the tokens and the stream state.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualRecognizerFixture.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualDecoding.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessaro::test {

inline const std::set<std::string> kBareStems{"encoder", "decoder", "joint"};
inline const std::set<std::string> kSpeculativeStems{"encoder", "decoder", "joint", "joint_noencproj_batched"};

// Everything a stream carries that a decode path could get wrong.
struct StreamOutcome {
  std::vector<std::int64_t> tokens;
  std::string text;
  std::vector<TokenTiming> timings;
  std::optional<std::string> language;
  std::vector<double> cacheChannel;
  std::vector<double> cacheTime;
  double cacheLen = 0;
  std::vector<double> melCache;
  std::vector<double> h;
  std::vector<double> c;
  std::int32_t lastToken = 0;
  std::int64_t frameBase = 0;

  bool operator==(const StreamOutcome&) const = default;
};

inline void PrintTo(const StreamOutcome& outcome, std::ostream* os) {
  *os << "text '" << outcome.text << "', " << outcome.tokens.size() << " tokens, last " << outcome.lastToken
      << ", cache_len " << outcome.cacheLen << ", frame base " << outcome.frameBase;
}

class MultilingualDecodingTest : public MultilingualRecognizerTest {
protected:
  // A new recognizer (with a fresh environment of `variables`) on a folder
  // of `stems` running `script`.
  StreamingNemotronMultilingualAsrManager& loadDecoding(const DecodingScript& script,
                                                        const std::set<std::string>& stems = kBareStems,
                                                        const std::map<std::string, std::string>& variables = {}) {
    recognizer.reset();
    environment = platform::MapEnvironment(variables);
    set = registerDecodingMultilingual("set", script);
    MultilingualFolderContents contents;
    contents.compiled = stems;
    const auto modelFolder = folder / ("models-" + set.prefix);
    writeMultilingualFolder(modelFolder, set, contents);
    make().loadModels(modelFolder);
    return *recognizer;
  }

  // The state now, with the tokens since the last finish.
  StreamOutcome snapshot() const {
    StreamOutcome outcome;
    outcome.tokens = recognizer->accumulatedTokenIds();
    outcome.timings = recognizer->getTokenTimings();
    outcome.language = recognizer->detectedLanguage();
    const auto stream = recognizer->streamState();
    outcome.cacheChannel = stream->cacheChannel.values();
    outcome.cacheTime = stream->cacheTime.values();
    outcome.cacheLen = stream->cacheLen.value(0);
    if (stream->melCache) outcome.melCache = stream->melCache->values();
    outcome.h = stream->hState.values();
    outcome.c = stream->cState.values();
    outcome.lastToken = stream->lastToken;
    outcome.frameBase = recognizer->absoluteFrameBase();
    return outcome;
  }

  // `samples` through process(), then finish(): the outcome with the
  // finished text and timings.
  StreamOutcome run(const std::vector<float>& samples) {
    recognizer->process(samples);
    const auto finished = recognizer->finishWithTokenTimings();
    StreamOutcome outcome = snapshot();
    outcome.text = finished.text;
    outcome.timings = finished.timings;
    outcome.tokens.clear();
    return outcome;
  }
};

}  // namespace tessaro::test
