#include "group_photo_roster/data/gpr_blobs.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>

#include "bridge/records/face.h"

namespace {

void putDouble(char* at, double value) {
  qToLittleEndian<std::uint64_t>(std::bit_cast<std::uint64_t>(value), at);
}

double readDouble(const char* at) { return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(at)); }

}  // namespace

GprFaceLandmark GprFaceLandmark::fromEngine(const bridge::FaceLandmark& landmark) {
  const auto point = [](const bridge::Point2F& p) { return GprLandmarkPoint{p.x, p.y}; };
  return GprFaceLandmark{{point(landmark.left_eye), point(landmark.right_eye), point(landmark.nose),
                          point(landmark.left_mouth), point(landmark.right_mouth)}};
}

std::optional<QByteArray> gprEncodeLandmarkBlob(const std::optional<GprFaceLandmark>& landmark) {
  if (!landmark) return std::nullopt;
  QByteArray blob(kGprLandmarkBlobSize, '\0');
  for (std::size_t i = 0; i < landmark->points.size(); ++i) {
    putDouble(blob.data() + 16 * i, landmark->points[i].x);
    putDouble(blob.data() + 16 * i + 8, landmark->points[i].y);
  }
  return blob;
}

std::optional<GprFaceLandmark> gprDecodeLandmarkBlob(const std::optional<QByteArray>& blob) {
  if (!blob || blob->size() < kGprLandmarkBlobSize) return std::nullopt;
  GprFaceLandmark landmark;
  for (std::size_t i = 0; i < landmark.points.size(); ++i) {
    landmark.points[i] = {readDouble(blob->constData() + 16 * i), readDouble(blob->constData() + 16 * i + 8)};
  }
  return landmark;
}

QByteArray gprEncodeEmbedding(const std::vector<float>& values) {
  QByteArray blob(static_cast<qsizetype>(values.size() * 4), '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    qToLittleEndian<std::uint32_t>(std::bit_cast<std::uint32_t>(values[i]), blob.data() + 4 * i);
  }
  return blob;
}

std::vector<float> gprDecodeEmbedding(const QByteArray& blob) {
  std::vector<float> values(static_cast<std::size_t>(blob.size() / 4));
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = std::bit_cast<float>(qFromLittleEndian<std::uint32_t>(blob.constData() + 4 * i));
  }
  return values;
}
