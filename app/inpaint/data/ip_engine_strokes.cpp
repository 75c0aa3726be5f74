/*
 * Converts stored strokes into engine records one for one and in the same order, which matters
 * because an erase stroke acts on mask painted before it.
 */
#include "inpaint/data/ip_engine_strokes.h"

#include <algorithm>

namespace {

float inPixels(double units, double pixelRatio, int size) {
  const double pixels = units * pixelRatio;
  // The size test also keeps clamp's upper bound from falling below zero. With ratio 2 and width
  // 400, x = 250 gives 500, held to 399.
  return static_cast<float>(size >= 1 ? std::clamp(pixels, 0.0, static_cast<double>(size - 1)) : pixels);
}

}  // namespace

std::vector<bridge::InpaintStroke> ipEngineStrokes(const std::vector<IpStrokeData>& strokes, double pixelRatio,
                                                   int pixelWidth, int pixelHeight) {
  std::vector<bridge::InpaintStroke> engine;
  engine.reserve(strokes.size());
  for (const IpStrokeData& stroke : strokes) {
    bridge::InpaintStroke converted;
    // Points go out as one flat list, x0, y0, x1, y1, hence twice the count.
    converted.points.reserve(stroke.points.size() * 2);
    for (const QPointF& point : stroke.points) {
      converted.points.push_back(inPixels(point.x(), pixelRatio, pixelWidth));
      converted.points.push_back(inPixels(point.y(), pixelRatio, pixelHeight));
    }
    converted.brush_radius = static_cast<float>(stroke.brushRadius * pixelRatio);
    converted.is_erase = stroke.isErase;
    engine.push_back(std::move(converted));
  }
  return engine;
}
