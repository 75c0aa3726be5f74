#include "pick_photo/page/slide_show/pp_upright_warp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QThread>

namespace {

// Points this close to the eye's plane, or behind it, are not drawn, as QPainter clips them.
constexpr double kNearPlane = 0.000001;
constexpr double kUpright = 1e-12;

constexpr int kMostHelperThreads = 7;

}  // namespace

PpUprightWarp::PpUprightWarp() {
  _threads.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 0, kMostHelperThreads));
}

bool PpUprightWarp::draw(QImage& frame, const QImage& image, const QRectF& placed, const QTransform& transform) {
  if (frame.format() != QImage::Format_RGB32 || image.format() != QImage::Format_RGB32 || image.isNull() ||
      placed.isEmpty())
    return false;
  // From picture pixels to frame pixels: x' = (m11 x + m31) / w and y' = (m12 x + m22 y + m32) / w with
  // w = m13 x + m33, so that each frame column shows one picture column.
  const QTransform full = QTransform(placed.width() / image.width(), 0, 0, placed.height() / image.height(),
                                     placed.x(), placed.y()) *
                          transform;
  if (std::abs(full.m21()) > kUpright || std::abs(full.m23()) > kUpright ||
      std::abs(full.m22()) <= kUpright)
    return false;
  const int width = frame.width();
  const int height = frame.height();
  const int sourceWidth = image.width();
  const int sourceHeight = image.height();
  const auto* source = reinterpret_cast<const std::uint32_t*>(image.constBits());
  const qsizetype sourceStride = image.bytesPerLine() / 4;
  _columns.assign(static_cast<std::size_t>(width), Column{});
  int firstColumn = width;
  int endColumn = 0;
  for (int column = 0; column < width; ++column) {
    // The picture column under this frame column's centre, and the depth there.
    const double centre = column + 0.5;
    const double denominator = full.m11() - centre * full.m13();
    if (std::abs(denominator) <= kUpright) continue;
    const double x = (centre * full.m33() - full.m31()) / denominator;
    const double w = full.m13() * x + full.m33();
    if (w <= kNearPlane || !(x >= 0) || x >= sourceWidth) continue;
    // y = (y' w − m12 x − m32) / m22 for the frame row y' through the pixel centre; the frame rows whose
    // centres fall on the picture follow from y = 0 and y = the picture's height.
    Column& shown = _columns[static_cast<std::size_t>(column)];
    const double scale = w / full.m22();
    const double offset = -(full.m12() * x + full.m32()) / full.m22();
    const double top = (0 - offset) / scale - 0.5;
    const double bottom = (sourceHeight - offset) / scale - 0.5;
    shown.firstRow = static_cast<int>(std::clamp(std::ceil(std::min(top, bottom)), 0.0, static_cast<double>(height)));
    shown.endRow = static_cast<int>(std::clamp(std::ceil(std::max(top, bottom)), 0.0, static_cast<double>(height)));
    if (shown.firstRow >= shown.endRow) continue;
    shown.pixels = source + static_cast<int>(x);
    shown.scale = static_cast<float>(scale);
    shown.offset = static_cast<float>(offset);
    firstColumn = std::min(firstColumn, column);
    endColumn = column + 1;
  }
  if (firstColumn >= endColumn) return true;
  const int lastSourceRow = sourceHeight - 1;
  const Column* columns = _columns.data();
  // Taken once here: the helpers write through it, never through the image itself.
  auto* frameTop = reinterpret_cast<std::uint32_t*>(frame.bits());
  const qsizetype frameStride = frame.bytesPerLine() / 4;
  const auto drawRows = [&](int firstRow, int endRow) {
    for (int row = firstRow; row < endRow; ++row) {
      std::uint32_t* out = frameTop + row * frameStride;
      const float centre = static_cast<float>(row) + 0.5F;
      for (int column = firstColumn; column < endColumn; ++column) {
        const Column& shown = columns[column];
        if (row < shown.firstRow || row >= shown.endRow) continue;
        // Clamped against rounding at the picture's top and bottom edges.
        const int y = std::min(lastSourceRow, std::max(0, static_cast<int>(centre * shown.scale + shown.offset)));
        out[column] = shown.pixels[y * sourceStride];
      }
    }
  };
  // Bands of rows on the warp's own threads, the first on this one; all are done before this returns.
  const int bands = std::max(1, _threads.maxThreadCount() + 1);
  const auto bandEdge = [&](int band) { return static_cast<int>(static_cast<qint64>(height) * band / bands); };
  for (int band = 1; band < bands; ++band)
    _threads.start([&drawRows, from = bandEdge(band), to = bandEdge(band + 1)] { drawRows(from, to); });
  drawRows(0, bandEdge(1));
  _threads.waitForDone();
  return true;
}
