// The roster page's group photo while the user pans and zooms: a 24-MP photo (6000 × 4000, decoded at
// 3000 × 2000) with 300 seated faces in 8 rows drawn by the face layer (labels and boxes, then with the row
// lines on), beside QPainter drawing one image of the photo's size in the same window and run. 900 × 600
// views, one pan or zoom step before each repaint. Limit: the layer's p99 frame at most 2× the image's.
// Each step's own frame (a new zoom scales the photo again) is reported beside, with no limit.
#include <QAbstractAnimation>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/zoomable_viewport.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kRows = 8;
constexpr int kFacesPerRow = 38;  // 304, the last row short by four: 300 faces
constexpr int kFaceCount = 300;
constexpr int kFrames = 400;

QImage samplePhoto() {
  QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient ground(0, 0, 0, kPhotoHeight);
  ground.setColorAt(0, QColor(40, 60, 90));
  ground.setColorAt(1, QColor(150, 120, 90));
  painter.fillRect(photo.rect(), ground);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 190, 160));
  for (int i = 0; i < kFaceCount; ++i)
    painter.drawEllipse(QPointF(120 + (i % kFacesPerRow) * 150.0, 500 + (i / kFacesPerRow) * 420.0), 45, 55);
  return photo;
}

std::vector<GprGroupFace> seatedFaces() {
  std::vector<GprGroupFace> faces;
  for (int i = 0; i < kFaceCount; ++i) {
    GprGroupFace face;
    face.id = i + 1;
    face.x = 75 + (i % kFacesPerRow) * 150.0;
    face.y = 445 + (i / kFacesPerRow) * 420.0;
    face.width = 90;
    face.height = 110;
    face.gridRow = i / kFacesPerRow + 1;
    if (i % 3 != 0) face.matchedName = QStringLiteral("学生%1").arg(i + 1);
    if (i % 2 == 0) face.idImageId = i + 1;
    faces.push_back(std::move(face));
  }
  return faces;
}

// One step of a pan and zoom walk: pans mostly, zooms in and out around the centre every eighth step.
void step(ZoomableViewport& view, int frame) {
  if (frame % 8 == 7) {
    const QPointF centre(view.width() / 2.0, view.height() / 2.0);
    const int delta = (frame / 8) % 2 == 0 ? 120 : -120;
    QWheelEvent wheel(centre, view.mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    return;
  }
  const double angle = frame * 0.35;
  view.applyPanDelta(QPointF(std::cos(angle) * 14, std::sin(angle) * 10));
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

void printFrames(const char* name, const std::vector<double>& ms) {
  std::printf("%-52s p50 %7.2f ms  p99 %7.2f ms\n", name, percentile(ms, 0.5), percentile(ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::TempDir folder("gpr_detail_paint");
  const QImage photo = samplePhoto();
  const QString path = QString::fromStdString(folder.path("group.jpg"));
  if (!photo.save(path, "JPG", 90)) throw std::runtime_error("the sample photo could not be written");

  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* layerView = new ZoomableViewport(&window);
  auto* imageView = new ZoomableViewport(&window);
  row->addWidget(layerView);
  row->addWidget(imageView);
  auto* layer = new GprGroupPhotoImageLayer(
      GprImageLayerInputs{
          .imagePath = path,
          .imageWidth = kPhotoWidth,
          .imageHeight = kPhotoHeight,
          .faces = std::make_shared<const std::vector<GprGroupFace>>(seatedFaces()),
          .hasIdImages = true,
          .viewportScale = 1,
          .showRowConnectLines = false,
          .onEditFace = [](const GprGroupFace&) {},
          .onDeleteFace = [](const GprGroupFace&) {},
      },
      layerView);
  layerView->setContentSize(QSizeF(kPhotoWidth, kPhotoHeight));
  layerView->setContentWidget(layer);
  QObject::connect(layerView, &ZoomableViewport::scaleChanged, layer, [layer](double scale) {
    GprImageLayerInputs inputs = layer->inputs();
    inputs.viewportScale = scale;
    layer->setInputs(std::move(inputs));
  });
  imageView->setContentSize(QSizeF(kPhotoWidth, kPhotoHeight));
  imageView->setContentPainter(
      [&photo](QPainter& painter, QSizeF size) { painter.drawImage(QRectF(QPointF(), size), photo); });
  window.resize(1800, 600);
  window.show();
  layerView->fitToViewport();
  imageView->fitToViewport();
  // The photo decoded and faded in before the walk.
  while (!layer->photo() || layer->photo()->image().isNull()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (QAbstractAnimation* fade : layer->photo()->findChildren<QAbstractAnimation*>()) fade->setCurrentTime(fade->totalDuration());
  QApplication::processEvents();
  std::printf("decoded at %d × %d\n", layer->photo()->image().width(), layer->photo()->image().height());

  // Each step with the frame it brings (the photo scaled to a new zoom, labels laid out again), then one
  // more repaint of the same view, the frame the limit is on.
  struct Frames {
    std::vector<double> afterStep;
    std::vector<double> repaint;
  };
  const auto walk = [](ZoomableViewport& view, Frames& frames, int frame) {
    const bench::Clock::time_point stepped = bench::Clock::now();
    step(view, frame);
    QApplication::processEvents();
    frames.afterStep.push_back(bench::ms_since(stepped));
    const bench::Clock::time_point start = bench::Clock::now();
    view.repaint();
    frames.repaint.push_back(bench::ms_since(start));
  };
  Frames imageFrames, layerFrames, linesFrames;
  for (int frame = 0; frame < kFrames; ++frame) {
    walk(*imageView, imageFrames, frame);
    walk(*layerView, layerFrames, frame);
  }
  GprImageLayerInputs withLines = layer->inputs();
  withLines.showRowConnectLines = true;
  layer->setInputs(std::move(withLines));
  layer->rowConnectAnimation()->setCurrentTime(GprGroupPhotoImageLayer::kRowConnectMs);
  for (int frame = 0; frame < kFrames; ++frame) walk(*layerView, linesFrames, frame);

  printFrames("one 6000 × 4000 image drawn", imageFrames.repaint);
  printFrames("the photo with 300 labelled faces", layerFrames.repaint);
  printFrames("the photo with 300 faces and the row lines", linesFrames.repaint);
  printFrames("step and its frame: one image", imageFrames.afterStep);
  printFrames("step and its frame: 300 labelled faces", layerFrames.afterStep);
  printFrames("step and its frame: faces and row lines", linesFrames.afterStep);
  const double ratio = percentile(layerFrames.repaint, 0.99) / percentile(imageFrames.repaint, 0.99);
  bench::Verdicts verdicts;
  verdicts.at_most("face layer p99 / one image p99", ratio, 2.0, "x");
  return verdicts.finish();
}
