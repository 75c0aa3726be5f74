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

// The photo with the strokes drawn in, as RGB32; the photo itself when nothing draws. Bake and export draw
// without protection regions: those are kept for the screen only. The photo is taken by value and drawn on in
// place: a full-size photo held twice is hundreds of megabytes more.
QImage drawnOnPhoto(QImage photo, const QImage& workingBase, const std::vector<OgpRetouchStroke>& strokes,
                    QSizeF strokeSpace) {
  QImage out = std::move(photo).convertToFormat(QImage::Format_RGB32);
  if (out.isNull() || strokes.empty()) return out;
  std::optional<QImage> picture;
  {
    const QSizeF content = out.size();
    const OgpCommittedStrokesJob render{{out, QImage(), workingBase},
                                        content,
                                        scaledStrokes(strokes, strokeSpace, content),
                                        {},
                                        factorsFor(strokeSpace, content).mean()};
    OgpBrushStampCache stamps;
    picture = ogpRenderCommittedStrokes(render, stamps, [] { return true; });
  }  // the job's share of the photo ends here, so the painter below does not copy it
  if (!picture || picture->isNull()) return out;
  QPainter painter(&out);
  painter.drawImage(QPointF(0, 0), *picture);
  painter.end();
  return out;
}

bool needsWorkingBase(const std::vector<OgpRetouchStroke>& strokes) {
  return std::ranges::any_of(strokes, [](const OgpRetouchStroke& s) {
    return s.kind == kOgpStrokeKindEraser || s.kind == kOgpStrokeKindEraserDabs;
  });
}

}  // namespace

std::expected<OgpStrokedPixels, QString> ogpReadPhotoWithStrokes(const QString& path, const QString& workingBasePath,
                                                                 const std::vector<OgpRetouchStroke>& strokes,
                                                                 QSizeF strokeSpace) {
  QString error;
  QImage photo = readUpright(path, error);
  if (photo.isNull()) return std::unexpected(error);
  QImage workingBase;
  if (needsWorkingBase(strokes)) {
    workingBase = readUpright(workingBasePath, error);
    if (workingBase.isNull()) return std::unexpected(error);
  }
  QImage drawn = drawnOnPhoto(std::move(photo), workingBase, strokes, strokeSpace);
  workingBase = QImage();
  return OgpStrokedPixels{std::move(drawn).convertToFormat(QImage::Format_RGBA8888)};
}
