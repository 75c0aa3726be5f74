#include "bridge_client/engine_ogp_preview_marker.h"

#include <QString>

#include <algorithm>

#include "bridge_client/engine_exceptions.h"

namespace {

constexpr QLatin1StringView kOgpPreviewErrorMarker("__vx_ogp_preview_error__\n");
// A marker sits at the start; reading no further keeps a large image from being decoded as text.
constexpr size_t kOgpMarkerProbeBytes = 256;

QString utf8Text(const std::vector<uint8_t>& bytes, size_t count) {
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(count));
}

}  // namespace

QByteArray ogpPackedOrPreviewError(const std::vector<uint8_t>& bytes) {
  const QString head = utf8Text(bytes, std::min(bytes.size(), kOgpMarkerProbeBytes));
  if (head.startsWith(kOgpPreviewErrorMarker)) {
    throw EngineCallException(utf8Text(bytes, bytes.size()).mid(kOgpPreviewErrorMarker.size()).toStdString());
  }
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
