/*
 * Splits a job's strokes into layers that, drawn in order, give the finished retouch. Clone and
 * eraser strokes are painted first, consecutive ones of a kind sharing a content-sized picture
 * that is cropped to its painted pixels when the run closes. Blur strokes are held back, since
 * their blur reads the runs already laid together, and become one last layer. The caller's
 * `stillCurrent` is asked between these steps, and a false answer drops the whole result.
 */
#include "optimal_group_photo/service/strokes/ogp_stroke_layers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Rounded up so that a fractional content keeps its last partial pixel: 100.2 × 50 becomes 101 ×
// 50.
QSize contentPixelSize(QSizeF content) {
  return QSize(int(std::ceil(content.width())), int(std::ceil(content.height())));
}

// The smallest rectangle holding every pixel that is not fully transparent; empty when none is.
QRect paintedRect(const QImage& picture) {
  // The edges start inverted, so the first painted pixel sets them all and a `right` still at −1
  // means nothing was painted.
  int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  // QRect's corner points are inclusive: left 3 and right 5 make a width of 3.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Keeps only the painted part with its offset, so a small stroke on a large photo does not hold a
// full-size picture. A run that painted nothing adds no layer.
void appendPainted(std::vector<OgpStrokeLayer>& layers, OgpStrokeLayerKind kind, const QImage& picture) {
  const QRect painted = paintedRect(picture);
  if (painted.isEmpty()) return;
  layers.push_back({kind, painted.topLeft(), picture.copy(painted)});
}

std::vector<OgpEraserProtectionRegion> protectionsOf(const OgpCommittedStrokesJob& job,
                                                     const OgpRetouchStroke& stroke) {
  // Regions are found by commit sequence; a stroke without an entry is painted with none.
  const auto found = job.protections.find(stroke.commitSeq);
  return found == job.protections.end() ? std::vector<OgpEraserProtectionRegion>{} : found->second;
}

// The clone and eraser strokes, a layer for each run of one kind.
std::optional<std::vector<OgpStrokeLayer>> paintRuns(const OgpCommittedStrokesJob& job, OgpBrushStampCache& stamps,
                                                     const std::function<bool()>& stillCurrent) {
  std::vector<OgpStrokeLayer> layers;
  std::optional<OgpStrokeLayerKind> runKind;
  QImage run;
  std::optional<QPainter> painter;
  // The painter is closed first because `run` is then scanned and may be replaced, which must not
  // happen under an active painter.
  const auto closeRun = [&] {
    painter.reset();
    if (runKind) appendPainted(layers, *runKind, run);
    runKind.reset();
  };
  for (const OgpRetouchStroke& stroke : job.strokes) {
    const OgpStrokeLayerKind kind = ogpStrokeLayerKind(stroke.kind);
    // Skipped before the run check, so a blur does not split a run: clone, blur, clone stays one
    // layer, while clone, eraser, clone makes three.
    if (kind == OgpStrokeLayerKind::blur) continue;
    // Returning here discards the unfinished run too; `painter` is declared after `run`, so it is
    // destroyed before the image it draws on.
    if (!stillCurrent()) return std::nullopt;
    if (runKind != kind) {
      closeRun();
      run = ogpTransparentContentPicture(job.content);
      painter.emplace(&run);
      runKind = kind;
    }
    ogpPaintRetouchStroke(*painter, stroke, job.images, stamps.get(stroke.brushRadius, stroke.hardness), job.content,
                          protectionsOf(job, stroke));
  }
  // The last run has no following stroke of another kind to close it.
  closeRun();
  return layers;
}

}  // namespace

// Any kind that is neither blur nor eraser counts as clone.
OgpStrokeLayerKind ogpStrokeLayerKind(int strokeKind) {
  if (strokeKind == kOgpStrokeKindBlur) return OgpStrokeLayerKind::blur;
  if (strokeKind == kOgpStrokeKindEraser || strokeKind == kOgpStrokeKindEraserDabs) return OgpStrokeLayerKind::eraser;
  return OgpStrokeLayerKind::clone;
}

std::optional<std::vector<OgpStrokeLayer>> ogpRenderStrokeLayers(const OgpCommittedStrokesJob& job,
                                                                 OgpBrushStampCache& stamps,
                                                                 const std::function<bool()>& stillCurrent) {
  // The clone source is required even when the job holds blur strokes only.
  if (job.images.cloneSource.isNull() || job.strokes.empty() || contentPixelSize(job.content).isEmpty()) {
    return std::vector<OgpStrokeLayer>{};
  }
  std::optional<std::vector<OgpStrokeLayer>> layers = paintRuns(job, stamps, stillCurrent);
  if (!layers) return std::nullopt;
  std::vector<OgpRetouchStroke> blurStrokes;
  std::ranges::copy_if(job.strokes, std::back_inserter(blurStrokes),
                       [](const OgpRetouchStroke& s) { return s.kind == kOgpStrokeKindBlur; });
  if (blurStrokes.empty()) return layers;
  if (!stillCurrent()) return std::nullopt;
  // The blur softens the photo with the runs over it, and paints above them all.
  QImage committed = ogpTransparentContentPicture(job.content);
  {
    QPainter under(&committed);
    ogpLayStrokeLayers(under, *layers);
  }
  // Painted into a picture of its own, so the layer holds the blur's pixels without the runs
  // beneath, which `committed` only supplies as input.
  QImage blurred = ogpTransparentContentPicture(job.content);
  QPainter painter(&blurred);
  ogpPaintMergedBlurStrokes(painter, job.images.blurOrCloneSource(), blurStrokes, stamps, committed, job.content,
                            job.blurScale);
  painter.end();
  appendPainted(*layers, OgpStrokeLayerKind::blur, blurred);
  return layers;
}

// The order matters, as each layer covers those before it; offsets are in content pixels.
void ogpLayStrokeLayers(QPainter& canvas, const std::vector<OgpStrokeLayer>& layers) {
  for (const OgpStrokeLayer& layer : layers) canvas.drawImage(layer.offset, layer.picture);
}

QImage ogpTransparentContentPicture(QSizeF content) {
  QImage picture(contentPixelSize(content), QImage::Format_ARGB32_Premultiplied);
  // A new QImage of a given size has uninitialised pixels, which would otherwise show up as paint.
  picture.fill(Qt::transparent);
  return picture;
}
