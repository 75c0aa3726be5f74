// The retouch strokes of the best-group preview on a 3000 × 2000 preview, each beside a peer:
//  - one live-stroke frame (a clone stroke of a 60-pixel brush in progress drawn again, then laid with the
//    committed picture onto the canvas as the overlay paints them at 1:1) beside one memcpy of the whole RGBA
//    canvas;
//  - a blur stroke's masked blur over a 400 × 400 bound beside OpenCV's GaussianBlur of the same region and
//    sigma, and our Gaussian alone beside it;
//  - re-rendering the committed picture of 200 mixed strokes beside 200 memcpy passes of the canvas.
// Rounds alternate ours and the peer so that a change in the machine's load hits both. Each line gives the
// medians, the best rounds in brackets and the ratio of the medians.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_stroke_painter.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"
#include "optimal_group_photo/service/strokes/ogp_stroke_painting.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kRounds = 15;
constexpr double kBrushRadius = 30;  // a 60-pixel brush
constexpr int kCommittedStrokes = 200;
constexpr int kBlurSide = 400;

QImage preview_photo() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) row[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
  }
  return image;
}

// A wavy path of `points` points from `start`, about 6 pixels apart, as a mouse drag gives them.
std::vector<QPointF> drag_path(QPointF start, int points) {
  std::vector<QPointF> path;
  for (int i = 0; i < points; ++i) path.emplace_back(start.x() + i * 6, start.y() + 20 * std::sin(i * 0.2));
  return path;
}

OgpRetouchStroke stroke_of(int kind, const std::vector<QPointF>& path, std::int64_t seq) {
  OgpRetouchStroke stroke;
  stroke.kind = kind;
  for (const QPointF& point : path) {
    stroke.points.push_back(float(point.x()));
    stroke.points.push_back(float(point.y()));
  }
  stroke.brushRadius = kBrushRadius;
  stroke.sourceX = path.front().x() - 150;
  stroke.sourceY = path.front().y() - 80;
  stroke.hardness = 0.5;
  stroke.opacity = 0.9;
  stroke.commitSeq = seq;
  return stroke;
}

// Clone, eraser and blur strokes in turn, spread over the photo.
std::vector<OgpRetouchStroke> mixed_strokes() {
  const int kinds[] = {kOgpStrokeKindCloneStamp, kOgpStrokeKindEraser, kOgpStrokeKindBlur};
  std::vector<OgpRetouchStroke> strokes;
  for (int i = 0; i < kCommittedStrokes; ++i) {
    const QPointF start(200 + (i * 137) % 2400, 150 + (i * 71) % 1700);
    strokes.push_back(stroke_of(kinds[i % 3], drag_path(start, 30), i + 1));
  }
  return strokes;
}

void report(const char* what, const std::pair<bench::BestAndMedian, bench::BestAndMedian>& pair, const char* peer) {
  std::printf("%-58s %9.3f ms [%9.3f]   %-34s %9.3f ms [%9.3f]   ratio %6.2f\n", what, pair.first.median,
              pair.first.best, peer, pair.second.median, pair.second.best, pair.first.median / pair.second.median);
}

void live_frame(const OgpRetouchImages& images, const QImage& committed, OgpBrushStampCache& stamps) {
  QImage canvas = images.cloneSource.copy();
  std::vector<unsigned char> copy(std::size_t(canvas.sizeInBytes()));
  const OgpLiveStrokeInputs inputs{OgpRetouchTool::cloneStamp, images, QSizeF(kWidth, kHeight), committed,
                                   drag_path({1200, 900}, 40), QPointF(900, 700), kBrushRadius, 1,
                                   stamps.get(kBrushRadius, 0.5), {}};
  // A move: the stroke drawn again, then the frame painted as the overlay paints it.
  report("live-stroke frame (40-point clone over the picture)", bench::time_alternating_ms(kRounds, [&] {
           const OgpLiveStrokeLayer live = ogpRenderLiveStroke(inputs);
           QPainter painter(&canvas);
           ogpPaintStrokeFrame(painter, QSizeF(kWidth, kHeight), committed, live);
         }, [&] { std::memcpy(copy.data(), canvas.constBits(), copy.size()); }),
         "memcpy of the 3000 x 2000 canvas");
  report("live stroke drawn alone", bench::time_alternating_ms(kRounds, [&] { (void)ogpRenderLiveStroke(inputs); },
                                                               [&] { std::memcpy(copy.data(), canvas.constBits(), copy.size()); }),
         "memcpy of the 3000 x 2000 canvas");
}

void masked_blur(const OgpRetouchImages& images, OgpBrushStampCache& stamps) {
  const double sigma = ogpBlurSigmaForStrength(1);
  const QRect bounds(1000, 800, kBlurSide, kBlurSide);
  // Dabs across the square's middle, as a blur stroke with a 60-pixel brush gives them.
  std::vector<QPointF> dabs;
  for (int i = 0; i <= 22; ++i) dabs.emplace_back(bounds.x() + 30 + i * 15, bounds.y() + 30 + i * 15);
  const QImage stamp = stamps.get(kBrushRadius, 0.5);
  QImage canvas = images.cloneSource.copy();
  const QImage region = images.cloneSource.copy(bounds);
  const cv::Mat source(kBlurSide, kBlurSide, CV_8UC4, const_cast<uchar*>(region.constBits()),
                       std::size_t(region.bytesPerLine()));
  cv::Mat blurred;
  const auto opencv = [&] { cv::GaussianBlur(source, blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE); };
  report("masked blur, 400 x 400 bound, strength 1", bench::time_alternating_ms(kRounds, [&] {
           QPainter painter(&canvas);
           ogpPaintBlurMasked(painter, images.cloneSource, bounds,
                              [&](QPainter& layer) { ogpPaintBrushMask(layer, dabs, stamp); }, QImage(),
                              QSizeF(kWidth, kHeight), sigma, 1);
         }, opencv), "cv::GaussianBlur of the region");
  report("masked blur, strength 0.5 (sharp and blurred layers)", bench::time_alternating_ms(kRounds, [&] {
           QPainter painter(&canvas);
           ogpPaintBlurMasked(painter, images.cloneSource, bounds,
                              [&](QPainter& layer) { ogpPaintBrushMask(layer, dabs, stamp); }, QImage(),
                              QSizeF(kWidth, kHeight), ogpBlurSigmaForStrength(0.5), 0.5);
         }, opencv), "cv::GaussianBlur of the region");
  QImage ours = region.copy();
  report("our Gaussian alone on the region", bench::time_alternating_ms(kRounds, [&] {
           ours = region.copy();
           ogpGaussianBlur(ours, sigma);
         }, opencv), "cv::GaussianBlur of the region");
}

void committed_render(const OgpRetouchImages& images) {
  const OgpCommittedStrokesJob job{images, QSizeF(kWidth, kHeight), mixed_strokes(), {}};
  OgpBrushStampCache stamps;
  std::vector<unsigned char> from(std::size_t(kWidth) * kHeight * 4, 7);
  std::vector<unsigned char> to(from.size());
  report("re-render of 200 mixed committed strokes", bench::time_alternating_ms(5, [&] {
           const auto picture = ogpRenderCommittedStrokes(job, stamps, [] { return true; });
           if (!picture || picture->isNull()) std::fprintf(stderr, "no picture\n");
         }, [&] {
           for (int i = 0; i < kCommittedStrokes; ++i) std::memcpy(to.data(), from.data(), from.size());
         }), "200 memcpy passes of the canvas");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QImage photo = preview_photo();
  QImage base = photo.copy();
  base.invertPixels();
  const OgpRetouchImages images{photo, {}, base};
  OgpBrushStampCache stamps;
  const auto committed = ogpRenderCommittedStrokes({images, QSizeF(kWidth, kHeight), mixed_strokes(), {}}, stamps,
                                                   [] { return true; });
  bench::Verdicts verdicts;
  if (!committed) verdicts.figure_not_measured("committed picture", "the 200 strokes gave no picture");
  live_frame(images, committed.value_or(QImage()), stamps);
  masked_blur(images, stamps);
  committed_render(images);
  return verdicts.finish_without_goals();
}
