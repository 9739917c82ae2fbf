/*
 * Runs the neural grapheme-to-phoneme network for one word at a time. The vocabulary JSON and the
 * two compiled models load lazily, under the instance mutex, on the first phonemize call. Decoding
 * then splits the word into user-perceived characters and maps them to ids between the begin and
 * end tokens. It encodes them once and decodes greedily, re-feeding the whole sequence so far with
 * position ids and a causal mask at each step, and stops at the end token or after kMaxDecodeSteps
 * steps. The chosen ids map back to phoneme texts, and special or unmapped ids are dropped.
 */
#include "TessaroAudio/TTS/G2P/G2PModel.h"

#include "TessaroAudio/TTS/G2P/G2PModelError.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/MultiArray.h"

#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tessaro {
namespace {

namespace ml = platform::ml;

constexpr const char* kVocabularyFile = "g2p_vocab.json";
constexpr const char* kEncoderFile = "G2PEncoder.mlmodelc";
constexpr const char* kDecoderFile = "G2PDecoder.mlmodelc";
// Attention to later positions is blocked with this additive mask value.
constexpr float kMaskedScore = -10000.0f;
// Position ids start here: the network's first two positions are reserved.
constexpr int kPositionOffset = 2;

// The word's user-perceived characters, in order.
std::vector<std::string> characters(const std::string& text) {
  // ICU indexes UTF-16 code units, so the boundaries below are in UTF-16 and each piece is
  // converted back to UTF-8.
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::vector<std::string> out;
  // If the break iterator cannot be created, the result is empty, so every word is treated as
  // having no characters.
  if (U_FAILURE(status)) return out;
  clusters->setText(u);
  int32_t start = clusters->first();
  // Each pair of consecutive boundaries delimits one cluster; an empty text yields DONE at once
  // and an empty vector.
  for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
    std::string piece;
    icu::UnicodeString(u, start, end - start).toUTF8String(piece);
    out.push_back(std::move(piece));
  }
  return out;
}

// The values must fill the shape exactly, because the copy writes values.size() int32 elements
// into the array's buffer; both callers pass {1, values.size()}.
ml::MultiArray int32Array(std::vector<int64_t> shape, const std::vector<int>& values) {
  ml::MultiArray array(std::move(shape), ml::DataType::int32);
  std::copy(values.begin(), values.end(), array.data<int32_t>());
  return array;
}

}  // namespace

G2PModel& G2PModel::shared() {
  // A function-local static is built once, on first call, and its initialisation is thread-safe;
  // nullopt selects the cache-folder location.
  static G2PModel model(std::nullopt, platform::ProcessEnvironment::shared());
  return model;
}

G2PModel::G2PModel(std::optional<std::filesystem::path> assetFolder, const platform::Environment& environment)
    : assetFolder_(std::move(assetFolder)),
      environment_(environment),
      logger_(std::string(AppLogger::packageSubsystem) + ".TTS", "G2PModel") {}

std::filesystem::path G2PModel::assetFolder() const {
  if (assetFolder_) return *assetFolder_;
  // Only the cache folder itself is created here.
  return TtsCacheDirectory::ensure(environment_) / "Models" / "kokoro";
}

void G2PModel::loadIfNeeded() {
  // The three fields are set only at the end of a successful load (idToPhoneme_ is set together
  // with graphemeToId_), so this test means the load has completed.
  if (graphemeToId_ && encoder_ && decoder_) return;
  const auto folder = assetFolder();
  const auto vocabularyPath = folder / kVocabularyFile;
  if (!std::filesystem::exists(vocabularyPath)) {
    throw G2PModelError::vocabLoadFailed(std::string(kVocabularyFile) + " not found at " + vocabularyPath.string());
  }
  std::ifstream stream(vocabularyPath, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  // Malformed JSON makes nlohmann throw its own parse error here, which is not a G2PModelError and
  // passes on to the caller.
  const auto document = nlohmann::json::parse(contents.str());
  // Checks that the value is a JSON object whose values are all integers (integers true) or all
  // strings (integers false).
  auto allOf = [](const nlohmann::json& object, bool integers) {
    if (!object.is_object()) return false;
    for (const auto& [key, value] : object.items()) {
      if (integers ? !value.is_number_integer() : !value.is_string()) return false;
    }
    return true;
  };
  if (!document.is_object() || !document.contains("grapheme_to_id") || !document.contains("id_to_phoneme") ||
      !allOf(document.at("grapheme_to_id"), true) || !allOf(document.at("id_to_phoneme"), false)) {
    throw G2PModelError::vocabLoadFailed("invalid JSON structure");
  }
  std::map<std::string, int> graphemes;
  for (const auto& [key, value] : document.at("grapheme_to_id").items()) {
    // Keys of more than one user-perceived character are dropped, because decode looks up one
    // character at a time.
    if (characters(key).size() == 1) graphemes[key] = value.get<int>();
  }
  std::map<int, std::string> phonemes;
  for (const auto& [key, value] : document.at("id_to_phoneme").items()) {
    int id = 0;
    // The phoneme map is keyed by decimal strings; a key must parse completely, so "12" gives id
    // 12 while "12a" or "" is skipped.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (error == std::errc() && end == key.data() + key.size()) phonemes[id] = value.get<std::string>();
  }
  graphemeToId_ = std::move(graphemes);
  idToPhoneme_ = std::move(phonemes);
  // The special ids keep their defaults of 1, 2 and 3 unless the vocabulary gives integer
  // overrides.
  auto optionalId = [&](const char* name, int& id) {
    if (document.contains(name) && document.at(name).is_number_integer()) id = document.at(name).get<int>();
  };
  optionalId("bos_token_id", bosTokenId_);
  optionalId("eos_token_id", eosTokenId_);
  optionalId("unk_token_id", unkTokenId_);
  logger_.info("Loaded G2P vocab (" + std::to_string(graphemeToId_->size()) + " graphemes, " +
               std::to_string(idToPhoneme_->size()) + " phonemes)");

  for (const char* file : {kEncoderFile, kDecoderFile}) {
    if (!std::filesystem::exists(folder / file)) {
      throw G2PModelError::modelLoadFailed(std::string(file) + " not found at " + (folder / file).string());
    }
  }
  ml::ModelConfiguration configuration;
  configuration.computeUnits = ml::ComputeUnits::cpuOnly;
  auto encoder = ml::Model::load(folder / kEncoderFile, configuration);
  auto decoder = ml::Model::load(folder / kDecoderFile, configuration);
  // Both models are assigned only after both have loaded, so a failure loading the decoder leaves
  // encoder_ unset, and the next call reloads the vocabulary and both models.
  encoder_ = std::move(encoder);
  decoder_ = std::move(decoder);
  logger_.info("Loaded G2P models");
}

std::optional<std::vector<std::string>> G2PModel::phonemize(const std::string& word) {
  std::lock_guard lock(mutex_);
  try {
    // Only load failures are caught here; prediction failures thrown by decode always reach the
    // caller, CI or not.
    loadIfNeeded();
  } catch (...) {
    // Outside CI the original exception is rethrown unchanged, whether it is a G2PModelError or a
    // parser or filesystem error.
    if (!environment_.get("CI")) throw;
    logger_.warning("G2P unavailable in CI, returning nil for word: " + word);
    return std::nullopt;
  }
  if (!graphemeToId_ || !idToPhoneme_ || !encoder_ || !decoder_) return std::nullopt;
  return decode(word);
}

std::optional<std::vector<std::string>> G2PModel::decode(const std::string& word) {
  // For "cat", inputIds becomes {bos, id(c), id(a), id(t), eos}, and any character missing from
  // the vocabulary becomes the unknown id.
  std::vector<int> inputIds{bosTokenId_};
  for (const auto& character : characters(word)) {
    const auto it = graphemeToId_->find(character);
    inputIds.push_back(it == graphemeToId_->end() ? unkTokenId_ : it->second);
  }
  inputIds.push_back(eosTokenId_);

  ml::DictionaryFeatureProvider encoderInputs;
  encoderInputs.set("input_ids", int32Array({1, static_cast<int64_t>(inputIds.size())}, inputIds));
  std::optional<ml::MultiArray> hiddenStates;
  try {
    // The encoder runs once per word; its hidden states are reused by every decoder step below.
    hiddenStates = encoder_->prediction(encoderInputs).multiArray("encoder_hidden_states");
  } catch (const std::exception&) {
    throw G2PModelError::encoderPredictionFailed();
  }
  if (!hiddenStates) throw G2PModelError::encoderPredictionFailed();

  // The decoder starts from the begin token alone and grows by one id per step, so step s feeds s
  // + 1 ids.
  std::vector<int> sequence{bosTokenId_};
  for (int step = 0; step < kMaxDecodeSteps; ++step) {
    const auto n = static_cast<int64_t>(sequence.size());
    std::vector<int> positions(sequence.size());
    // With three ids, positions are {2, 3, 4}.
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i) + kPositionOffset;
    ml::MultiArray mask({1, n, n}, ml::DataType::float32);
    float* maskValues = mask.data<float>();
    // With n = 3, the mask rows are [0, M, M], [0, 0, M] and [0, 0, 0], where M is kMaskedScore;
    // each position sees only itself and earlier positions.
    for (int64_t j = 0; j < n; ++j) {
      for (int64_t k = 0; k < n; ++k) maskValues[j * n + k] = k > j ? kMaskedScore : 0.0f;
    }
    ml::DictionaryFeatureProvider inputs;
    inputs.set("decoder_input_ids", int32Array({1, n}, sequence));
    inputs.set("encoder_hidden_states", *hiddenStates);
    inputs.set("position_ids", int32Array({1, n}, positions));
    inputs.set("causal_mask", mask);
    std::optional<ml::MultiArray> logits;
    try {
      logits = decoder_->prediction(inputs).multiArray("logits");
    } catch (const std::exception&) {
      throw G2PModelError::decoderPredictionFailed();
    }
    // The next token's scores are the row of the last position: [0, n − 1, ·].
    if (!logits || logits->rank() != 3 || logits->shape()[0] < 1 || logits->shape()[1] < n) {
      throw G2PModelError::decoderPredictionFailed();
    }
    const int64_t vocabularySize = logits->shape()[2];
    // Strictly greater: the lowest index wins ties and NaN is never chosen.
    double best = -std::numeric_limits<double>::infinity();
    // If every score is NaN or the vocabulary size is 0, id 0 is chosen; it is then dropped as
    // special when the output is built.
    int chosen = 0;
    for (int64_t v = 0; v < vocabularySize; ++v) {
      const double score = logits->value({0, n - 1, v});
      if (score > best) {
        best = score;
        chosen = static_cast<int>(v);
      }
    }
    // The end token is not appended; without it, the sequence ends after kMaxDecodeSteps ids
    // beyond the begin token.
    if (chosen == eosTokenId_) break;
    sequence.push_back(chosen);
  }

  // Id 0 is skipped along with the begin, end and unknown ids; the leading begin token is
  // therefore never output.
  const std::set<int> special{0, bosTokenId_, eosTokenId_, unkTokenId_};
  std::vector<std::string> phonemes;
  for (int id : sequence) {
    if (special.count(id)) continue;
    if (auto it = idToPhoneme_->find(id); it != idToPhoneme_->end()) phonemes.push_back(it->second);
  }
  // A word whose decoded ids are all special or absent from idToPhoneme_ gives nullopt rather than
  // an empty list.
  if (phonemes.empty()) return std::nullopt;
  return phonemes;
}

}  // namespace tessaro
