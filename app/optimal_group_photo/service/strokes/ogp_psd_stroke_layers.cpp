/*
 * Converts stroke layers into the records a layered PSD export takes. The packed composite is
 * decoded and made opaque, the strokes are drawn over it as separate layers, and each layer is
 * named by kind and run and copied into a tightly packed byte buffer. A failure in decoding or
 * drawing comes back as text instead of a partial list.
 */
#include "optimal_group_photo/service/strokes/ogp_psd_stroke_layers.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "bridge_client/engine_preview_buffer.h"
#include "optimal_group_photo/service/strokes/ogp_photo_strokes.h"

namespace {

QString baseName(OgpStrokeLayerKind kind) {
  switch (kind) {
    case OgpStrokeLayerKind::eraser:
      return QStringLiteral("橡皮擦");
    case OgpStrokeLayerKind::blur:
      return QStringLiteral("模糊");
    case OgpStrokeLayerKind::clone:
      break;
  }
  return QStringLiteral("仿制图章");
}

bridge::OgpPsdStrokeLayer psdLayer(const OgpStrokeLayer& layer, const QString& name) {
  // Layer pictures are premultiplied, while the record carries straight alpha.
  const QImage straight = layer.picture.convertToFormat(QImage::Format_RGBA8888);
  // The record's offsets are unsigned, so this relies on a layer never starting left of or above
  // the composite.
  bridge::OgpPsdStrokeLayer out{name.toStdString(),
                                static_cast<std::uint32_t>(layer.offset.x()),
                                static_cast<std::uint32_t>(layer.offset.y()),
                                static_cast<std::uint32_t>(straight.width()),
                                static_cast<std::uint32_t>(straight.height()),
                                {}};
  const auto rowBytes = static_cast<std::size_t>(straight.width()) * 4;
  out.rgba.resize(rowBytes * static_cast<std::size_t>(straight.height()));
  for (int y = 0; y < straight.height(); ++y) {
    // A layer 200 pixels wide has rows of 800 bytes, so row 3 lands at byte 2400.
    std::memcpy(out.rgba.data() + rowBytes * static_cast<std::size_t>(y), straight.constScanLine(y), rowBytes);
  }
  return out;
}

}  // namespace

std::expected<std::vector<bridge::OgpPsdStrokeLayer>, QString> ogpPsdStrokeLayers(
    const QByteArray& packedComposite, const QString& workingBasePath, const std::vector<OgpRetouchStroke>& strokes,
    QSizeF strokeSpace) {
  // Returned before the composite is decoded, so without strokes even a malformed buffer is no
  // failure.
  if (strokes.empty()) return std::vector<bridge::OgpPsdStrokeLayer>{};
  const std::optional<QImage> decoded = decodeRetouchPreviewBuffer(packedComposite);
  if (!decoded) return std::unexpected(QStringLiteral("分层文件的合成图数据不完整，无法绘制修图图层"));
  // The same opaque format in which the photo is drawn on for bake and export.
  const QImage composite = decoded->convertToFormat(QImage::Format_RGB32);
  const auto layers = ogpStrokeLayersOverPhoto(composite, workingBasePath, strokes, strokeSpace);
  if (!layers) return std::unexpected(layers.error());
  std::vector<bridge::OgpPsdStrokeLayer> out;
  std::map<OgpStrokeLayerKind, int> runs;
  for (const OgpStrokeLayer& layer : *layers) {
    // Counts start at 0 and run on across other kinds: clone, eraser, clone gives "仿制图章", "橡皮擦",
    // "仿制图章 2".
    const int run = ++runs[layer.kind];
    const QString name = run == 1 ? baseName(layer.kind) : QStringLiteral("%1 %2").arg(baseName(layer.kind)).arg(run);
    out.push_back(psdLayer(layer, name));
  }
  return out;
}
