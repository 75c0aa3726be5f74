#include "optimal_group_photo/service/strokes/ogp_photo_strokes.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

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

QImage readUpright(const QString& path, QString& error) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) error = QStringLiteral("无法读取图片：%1（%2）").arg(path, reader.errorString());
  return image;
}

// The strokes moved from the stroke space onto a content of `photo` pixels: points and source points by each
// axis's factor, radii by the mean of the two.
std::vector<OgpRetouchStroke> scaledStrokes(const std::vector<OgpRetouchStroke>& strokes, QSizeF strokeSpace,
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

// The strokes' layers over the photo. Bake and export draw without protection regions: those are kept for the
// screen only.
std::vector<OgpStrokeLayer> layersOver(const QImage& photo, const QImage& workingBase,
                                       const std::vector<OgpRetouchStroke>& strokes, QSizeF strokeSpace) {
  const QSizeF content = photo.size();
  const OgpCommittedStrokesJob render{{photo, QImage(), workingBase},
                                      content,
                                      scaledStrokes(strokes, strokeSpace, content),
                                      {},
                                      factorsFor(strokeSpace, content).mean()};
  OgpBrushStampCache stamps;
  return ogpRenderStrokeLayers(render, stamps, [] { return true; }).value_or(std::vector<OgpStrokeLayer>{});
}

bool needsWorkingBase(const std::vector<OgpRetouchStroke>& strokes) {
  return std::ranges::any_of(strokes, [](const OgpRetouchStroke& s) {
    return s.kind == kOgpStrokeKindEraser || s.kind == kOgpStrokeKindEraserDabs;
  });
}

std::expected<QImage, QString> workingBaseFor(const QString& path, const std::vector<OgpRetouchStroke>& strokes) {
  if (!needsWorkingBase(strokes)) return QImage();
  QString error;
  QImage workingBase = readUpright(path, error);
  if (workingBase.isNull()) return std::unexpected(error);
  return workingBase;
}

}  // namespace

std::expected<std::vector<OgpStrokeLayer>, QString> ogpStrokeLayersOverPhoto(
    const QImage& photo, const QString& workingBasePath, const std::vector<OgpRetouchStroke>& strokes,
    QSizeF strokeSpace) {
  if (photo.isNull() || strokes.empty()) return std::vector<OgpStrokeLayer>{};
  const std::expected<QImage, QString> workingBase = workingBaseFor(workingBasePath, strokes);
  if (!workingBase) return std::unexpected(workingBase.error());
  return layersOver(photo, *workingBase, strokes, strokeSpace);
}

std::expected<OgpStrokedPixels, QString> ogpReadPhotoWithStrokes(const QString& path, const QString& workingBasePath,
                                                                 const std::vector<OgpRetouchStroke>& strokes,
                                                                 QSizeF strokeSpace) {
  QString error;
  // Drawn on in place: a full-size photo held twice is hundreds of megabytes more.
  QImage photo = readUpright(path, error).convertToFormat(QImage::Format_RGB32);
  if (photo.isNull()) return std::unexpected(error);
  std::expected<std::vector<OgpStrokeLayer>, QString> layers =
      ogpStrokeLayersOverPhoto(photo, workingBasePath, strokes, strokeSpace);
  if (!layers) return std::unexpected(layers.error());
  if (!layers->empty()) {
    // As the layered PSD stacks them: each layer over the photo in turn.
    QPainter painter(&photo);
    ogpLayStrokeLayers(painter, *layers);
  }
  layers = {};
  return OgpStrokedPixels{std::move(photo).convertToFormat(QImage::Format_RGBA8888)};
}
