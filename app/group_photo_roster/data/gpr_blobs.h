// Byte formats of the roster's blob columns: face embeddings as little-endian 32-bit floats, and the five
// landmark points as ten little-endian binary64 values (x then y per point, 80 bytes).
#pragma once

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

#include "app_export.h"

namespace bridge {
struct FaceLandmark;
}

struct APP_EXPORT GprLandmarkPoint {
  double x = 0;
  double y = 0;
  bool operator==(const GprLandmarkPoint&) const = default;
};

// Eye on the image's left, eye on the image's right, nose tip, the two mouth corners.
struct APP_EXPORT GprFaceLandmark {
  std::array<GprLandmarkPoint, 5> points{};

  static GprFaceLandmark fromEngine(const bridge::FaceLandmark& landmark);
  bool operator==(const GprFaceLandmark&) const = default;
};

inline constexpr int kGprLandmarkBlobSize = 80;
// The embedding of a single photo whose face has not been analysed yet: 512 zero floats.
inline constexpr int kGprPlaceholderFeatureSize = 2048;

APP_EXPORT std::optional<QByteArray> gprEncodeLandmarkBlob(const std::optional<GprFaceLandmark>& landmark);
// None for none or fewer than 80 bytes; bytes past the first 80 are ignored.
APP_EXPORT std::optional<GprFaceLandmark> gprDecodeLandmarkBlob(const std::optional<QByteArray>& blob);

APP_EXPORT QByteArray gprEncodeEmbedding(const std::vector<float>& values);
// A trailing partial value is dropped.
APP_EXPORT std::vector<float> gprDecodeEmbedding(const QByteArray& blob);
