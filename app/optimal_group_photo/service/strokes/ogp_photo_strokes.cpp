#include "optimal_group_photo/service/strokes/ogp_photo_strokes.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"

namespace {

struct AxisFactors {
  double x = 1;
  double y = 1;
  double mean() const { return (x + y) / 2; }
};

AxisFactors factorsFor(QSizeF strokeSpace, QSizeF photo) {
  AxisFactors factors;
  if (strokeSpace.width() > 0) factors.x = photo.width() / strokeSpace.width();
  if (strokeSpace.height() > 0) factors.y = photo.height() / strokeSpace.height();
  return factors;
}

OgpProtectionCopies scaledProtections(const OgpProtectionCopies& copies, AxisFactors factors) {
  OgpProtectionCopies scaled = copies;
  for (auto& [seq, regions] : scaled) {
    for (OgpEraserProtectionRegion& region : regions) {
      const QRectF r = region.rect;
      region.rect = QRectF(r.x() * factors.x, r.y() * factors.y, r.width() * factors.x, r.height() * factors.y);
    }
  }
  return scaled;
}

QImage readUpright(const QString& path, QString& error) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) error = QStringLiteral("无法读取图片：%1（%2）").arg(path, reader.errorString());
  return image;
}

}  // namespace

std::vector<OgpRetouchStroke> ogpScaleStrokes(const std::vector<OgpRetouchStroke>& strokes, QSizeF strokeSpace,
                                              QSizeF photo) {
  const AxisFactors factors = factorsFor(strokeSpace, photo);
  std::vector<OgpRetouchStroke> scaled = strokes;
  for (OgpRetouchStroke& stroke : scaled) {
    for (std::size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
      stroke.points[i] = static_cast<float>(stroke.points[i] * factors.x);
      stroke.points[i + 1] = static_cast<float>(stroke.points[i + 1] * factors.y);
    }
    stroke.brushRadius *= factors.mean();
    stroke.sourceX *= factors.x;
    stroke.sourceY *= factors.y;
  }
  return scaled;
}

QImage ogpDrawStrokesOnPhoto(const OgpPhotoStrokesJob& job) {
  QImage out = job.photo.convertToFormat(QImage::Format_RGB32);
  if (out.isNull() || job.strokes.empty()) return out;
  const QSizeF content = out.size();
  const AxisFactors factors = factorsFor(job.strokeSpace, content);
  OgpCommittedStrokesJob render{{out, QImage(), job.workingBase},
                                content,
                                ogpScaleStrokes(job.strokes, job.strokeSpace, content),
                                scaledProtections(job.protections, factors),
                                factors.mean()};
  OgpBrushStampCache stamps;
  const std::optional<QImage> picture = ogpRenderCommittedStrokes(render, stamps, [] { return true; });
  if (!picture || picture->isNull()) return out;
  QPainter painter(&out);
  painter.drawImage(QPointF(0, 0), *picture);
  painter.end();
  return out;
}

std::expected<OgpStrokedPixels, QString> ogpReadPhotoWithStrokes(const QString& path, const QString& workingBasePath,
                                                                 const std::vector<OgpRetouchStroke>& strokes,
                                                                 QSizeF strokeSpace) {
  QString error;
  OgpPhotoStrokesJob job{readUpright(path, error), QImage(), strokes, {}, strokeSpace};
  if (job.photo.isNull()) return std::unexpected(error);
  if (std::ranges::any_of(strokes, [](const OgpRetouchStroke& s) {
        return s.kind == kOgpStrokeKindEraser || s.kind == kOgpStrokeKindEraserDabs;
      })) {
    job.workingBase = readUpright(workingBasePath, error);
    if (job.workingBase.isNull()) return std::unexpected(error);
  }
  const QImage drawn = ogpDrawStrokesOnPhoto(job).convertToFormat(QImage::Format_RGBA8888);
  // Four bytes a pixel keep every row 32-bit aligned: the rows follow each other without padding.
  return OgpStrokedPixels{QByteArray(reinterpret_cast<const char*>(drawn.constBits()), drawn.sizeInBytes()),
                          drawn.size()};
}
