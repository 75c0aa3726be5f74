#include "data/face/face_feature.h"

#include <QtEndian>

#include <bit>
#include <cstdint>

QByteArray encodeFaceFeature(std::span<const float> values) {
  QByteArray blob(static_cast<qsizetype>(values.size() * sizeof(float)), Qt::Uninitialized);
  auto* out = reinterpret_cast<uchar*>(blob.data());
  for (const float value : values) {
    qToLittleEndian(std::bit_cast<std::uint32_t>(value), out);
    out += sizeof(float);
  }
  return blob;
}

std::vector<float> decodeFaceFeature(const QByteArray& blob) {
  const auto count = static_cast<std::size_t>(blob.size()) / sizeof(float);
  std::vector<float> values;
  values.reserve(count);
  const auto* in = reinterpret_cast<const uchar*>(blob.constData());
  for (std::size_t i = 0; i < count; ++i) values.push_back(std::bit_cast<float>(qFromLittleEndian<std::uint32_t>(in + i * 4)));
  return values;
}
