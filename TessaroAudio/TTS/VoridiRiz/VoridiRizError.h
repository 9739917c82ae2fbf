#pragma once
// The Kokoro voice's one error type, shared by its Mandarin front end.
// what() is the exact user-facing text; file locations print as paths.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaro {

class VoridiRizError : public std::runtime_error {
 public:
  enum class Kind {
    modelNotLoaded,
    downloadFailed,
    vocabMissing,
    vocabParseFailed,
    voicePackMissing,
    invalidVoicePack,
    phonemeSequenceTooLong,
    inputProcessingFailed,
    acousticFramesExceedCap,
    predictionFailed,
    unexpectedOutputShape,
    nonFiniteModelOutput,
    audioConversionFailed,
  };

  static VoridiRizError modelNotLoaded(const std::string& name);
  static VoridiRizError downloadFailed(const std::string& detail);
  static VoridiRizError vocabMissing(const std::filesystem::path& location);
  static VoridiRizError vocabParseFailed(const std::filesystem::path& location, const std::string& detail);
  static VoridiRizError voicePackMissing(const std::filesystem::path& location);
  static VoridiRizError invalidVoicePack(const std::string& detail);
  static VoridiRizError phonemeSequenceTooLong(int64_t length);
  static VoridiRizError inputProcessingFailed(const std::string& detail);
  static VoridiRizError acousticFramesExceedCap(int64_t have, int64_t cap);
  // Keeps the underlying error; the message carries its description.
  static VoridiRizError predictionFailed(const std::string& stage, std::exception_ptr underlying);
  static VoridiRizError unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                              const std::string& got);
  static VoridiRizError nonFiniteModelOutput(const std::string& stage, const std::string& output);
  static VoridiRizError audioConversionFailed(const std::string& detail);

  Kind kind() const { return kind_; }
  // The error a prediction failed with; null for every other case.
  std::exception_ptr underlying() const { return underlying_; }

 private:
  VoridiRizError(Kind kind, const std::string& description, std::exception_ptr underlying = nullptr)
      : std::runtime_error(description), kind_(kind), underlying_(std::move(underlying)) {}
  Kind kind_;
  std::exception_ptr underlying_;
};

}  // namespace tessaro
