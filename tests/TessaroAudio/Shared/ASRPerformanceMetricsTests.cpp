/*
 * Pins how ASRPerformanceMetrics renders itself. It covers the summary's rounding and its GPU
 * fallback, the JSON keys and what toJson leaves out, and how strictly fromJson rebuilds a value
 * so that a round trip compares equal.
 */
#include "TessaroAudio/Shared/ASRPerformanceMetrics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaro {
namespace {

ASRPerformanceMetrics sample() {
  ASRPerformanceMetrics metrics;
  metrics.preprocessorTime = 0.0123;
  metrics.encoderTime = 0.4567;
  metrics.decoderTime = 0.2;
  metrics.totalProcessingTime = 0.6746;
  metrics.rtfx = 25.04f;
  metrics.peakMemoryMB = 812.36f;
  return metrics;
}

TEST(ASRPerformanceMetricsTest, SummaryLines) {
  ASRPerformanceMetrics metrics = sample();
  // Times print with three decimals, so 0.4567 becomes 0.457. RTFx and memory print with one
  // decimal, and an unset GPU utilization prints N/A.
  EXPECT_EQ(metrics.summary(),
            "Performance Metrics:\n"
            "- Preprocessor: 0.012s\n"
            "- Encoder: 0.457s\n"
            "- Decoder: 0.200s\n"
            "- Total: 0.675s\n"
            "- RTFx: 25.0x real-time\n"
            "- Peak Memory: 812.4 MB\n"
            "- GPU Utilization: N/A");
  metrics.gpuUtilization = 37.25f;
  const std::string summary = metrics.summary();
  // 37.25 prints as 37.2, so a tie at the last shown digit is not pushed upward.
  EXPECT_EQ(summary.substr(summary.rfind('\n') + 1), "- GPU Utilization: 37.2%");
}

TEST(ASRPerformanceMetricsTest, JsonKeysAndRoundTrip) {
  ASRPerformanceMetrics metrics = sample();
  const nlohmann::json json = metrics.toJson();
  // Keys come out sorted, as nlohmann's default object keeps them. An unset GPU utilization is
  // left out rather than written as null.
  EXPECT_EQ(json.dump(),
            R"({"decoderTime":0.2,"encoderTime":0.4567,"peakMemoryMB":812.36,"preprocessorTime":0.0123,)"
            R"("rtfx":25.04,"totalProcessingTime":0.6746})");
  EXPECT_FALSE(json.contains("gpuUtilization"));
  EXPECT_EQ(ASRPerformanceMetrics::fromJson(json), metrics);

  metrics.gpuUtilization = 12.5f;
  EXPECT_EQ(metrics.toJson()["gpuUtilization"], 12.5);
  EXPECT_EQ(ASRPerformanceMetrics::fromJson(metrics.toJson()), metrics);
}

TEST(ASRPerformanceMetricsTest, DecodingNeedsEveryRequiredNumberAndIgnoresUnknownKeys) {
  nlohmann::json json = sample().toJson();
  // An unknown key is skipped, not rejected.
  json["somethingNew"] = "ignored";
  EXPECT_EQ(ASRPerformanceMetrics::fromJson(json), sample());

  // Each of the six required numbers must be present and numeric. A missing key and a numeric
  // string both throw a json exception.
  for (const char* key : {"preprocessorTime", "encoderTime", "decoderTime", "totalProcessingTime", "rtfx", "peakMemoryMB"}) {
    nlohmann::json missing = sample().toJson();
    missing.erase(key);
    EXPECT_THROW(ASRPerformanceMetrics::fromJson(missing), nlohmann::json::exception) << key;
    nlohmann::json mistyped = sample().toJson();
    mistyped[key] = "1.0";
    EXPECT_THROW(ASRPerformanceMetrics::fromJson(mistyped), nlohmann::json::exception) << key;
  }
  nlohmann::json badGpu = sample().toJson();
  // The optional GPU value is also type-checked when present, and a document that is not an object
  // is rejected.
  badGpu["gpuUtilization"] = true;
  EXPECT_THROW(ASRPerformanceMetrics::fromJson(badGpu), nlohmann::json::exception);
  EXPECT_THROW(ASRPerformanceMetrics::fromJson(nlohmann::json::array()), nlohmann::json::exception);
}

}  // namespace
}  // namespace tessaro
