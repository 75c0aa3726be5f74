// The inpaint editor's mask canvas while a new stroke is drawn: 200 pending strokes of 500 points on a
// 4000 × 3000 photo, each frame one more point of the new stroke and a repaint, at the fit and at 400 %;
// beside a widget of the same size in the same window painting one image of the photo's size, repainted in
// alternation with it. Limit: the canvas's 99th percentile frame at most 2× the peer's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QWheelEvent>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "data/app_database.h"
#include "inpaint/controller/ip_project_detail_state.h"
#include "inpaint/controller/ip_silent_detail_view.h"
#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/service/inpaint_service.h"
#include "inpaint/service/ip_inpaint_engine.h"
#include "support/bench_rounds.h"
#include "support/bench_silent_telemetry.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

constexpr QSize kPhoto(4000, 3000);
constexpr QSize kCanvas(1000, 750);
constexpr int kStrokes = 200;
constexpr int kPoints = 500;
constexpr int kFrames = 400;
constexpr double kBrushRatio = 0.02;

// The photo's size; no repairs are asked for.
class SizeOnlyEngine final : public IpInpaintEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList, QString) override { co_return MissingModelFiles(); }
  QCoro::Task<QByteArray> inpaintPreview(QString, std::vector<bridge::InpaintStroke>) override {
    // No co_await or co_return appears in this body, so it is an ordinary function and the
    // exception leaves at the call itself, not when the task is awaited.
    throw std::runtime_error("no repair in this benchmark");
  }
  QCoro::Task<QString> inpaintImage(QString, std::vector<bridge::InpaintStroke>, QString, std::uint32_t) override {
    throw std::runtime_error("no repair in this benchmark");
  }
  QCoro::Task<QString> savePreviewRgba(QByteArray, std::uint32_t, std::uint32_t, QString, std::uint32_t) override {
    throw std::runtime_error("no repair in this benchmark");
  }
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString) override {
    // The path is ignored. The answer matches the file on disk only because samplePhoto paints at
    // kPhoto as well.
    co_return bridge::ImageDimensions{.width = std::uint32_t(kPhoto.width()), .height = std::uint32_t(kPhoto.height())};
  }
};

// Reports each pack as loaded and finishes each request at once, so nothing waits for model files.
class NoPacks final : public IpModelPacks {
 public:
  bool isPackLoaded(const QString&) const override { return true; }
  QCoro::Task<> ensurePack(QString) override { co_return; }
  QCoro::Task<> releasePack(QString) override { co_return; }
};

// The peer: one image of the photo's size drawn into the widget as the canvas draws its photo.
class ImagePeer final : public QWidget {
 public:
  // With this attribute Qt does not clear the widget before paintEvent, so paintEvent has to cover
  // every pixel itself; the black fill there does that.
  explicit ImagePeer(QImage image) : _image(std::move(image)) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // 0.75 is the photo's 3000 / 4000, so at 1000 wide the image is 750 high and fills the widget
    // exactly.
    painter.drawImage(QRectF(0, 0, width(), width() * 0.75), _image);
  }

 private:
  QImage _image;
};

QImage samplePhoto() {
  QImage image(kPhoto, QImage::Format_RGB888);
  QPainter painter(&image);
  QLinearGradient shade(0, 0, kPhoto.width(), kPhoto.height());
  shade.setColorAt(0, QColor(0x6A, 0x8F, 0x5B));
  shade.setColorAt(1, QColor(0xC9, 0xB2, 0x8A));
  painter.fillRect(image.rect(), shade);
  return image;
}

// Random walks over the photo.
void drawPendingStrokes(IpProjectDetailState& state, double radius) {
  // The fixed seed gives each run of the same build the same strokes, which keeps runs comparable.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, kPhoto.width() - 1);
  std::uniform_real_distribution<double> y(0, kPhoto.height() - 1);
  std::normal_distribution<double> step(0, 6);
  for (int s = 0; s < kStrokes; ++s) {
    QPointF at(x(random), y(random));
    state.beginStroke(IpStroke{.points = {at}, .brushRadius = radius});
    // Starts at 1 because beginStroke already holds the first point: 1 + 499 makes 500.
    for (int p = 1; p < kPoints; ++p) {
      // Keeps the walk on the photo: from x = 3998 a step of +6 would give 4004 and is held at
      // 3999.
      at = QPointF(std::clamp(at.x() + step(random), 0.0, kPhoto.width() - 1.0),
                   std::clamp(at.y() + step(random), 0.0, kPhoto.height() - 1.0));
      state.extendStroke(at);
    }
    state.commitCurrentStrokeIfAny();
  }
}

void zoomTo(IpMaskCanvas& canvas, double scale) {
  const QPointF centre(kCanvas.width() / 2.0, kCanvas.height() / 2.0);
  // Sends one wheel notch (120) at a time until the canvas reports at least the asked scale. The
  // last notch may overshoot, so measure prints the scale really reached. The target has to be
  // within the canvas's zoom range, or the loop does not end.
  while (canvas.view().scale() < scale) {
    QWheelEvent wheel(centre, canvas.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
  }
}

double elapsedMs(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

// One frame each, alternating: a point more of a new stroke and the canvas's repaint, the peer's repaint.
void measure(const char* label, IpProjectDetailState& state, IpMaskCanvas& canvas, ImagePeer& peer, double radius,
             bench::Verdicts& verdicts) {
  std::vector<double> canvasMs;
  std::vector<double> peerMs;
  QPointF at(kPhoto.width() / 2.0, kPhoto.height() / 2.0);
  state.beginStroke(IpStroke{.points = {at}, .brushRadius = radius});
  for (int frame = 0; frame < kFrames; ++frame) {
    // The steps trace a curve that stays within about 60 photo pixels sideways and 86 downwards of
    // the centre, so the stroke grows in one small area.
    at += QPointF(3 * std::cos(frame * 0.05), 3 * std::sin(frame * 0.07));
    canvasMs.push_back(elapsedMs([&] {
      state.extendStroke(at);
      // repaint() paints before it returns, so the painting falls inside the timed span; update()
      // would only queue it for the event loop.
      canvas.repaint();
    }));
    peerMs.push_back(elapsedMs([&] { peer.repaint(); }));
  }
  state.cancelStroke();
  const bench::Spread drawing = bench::spread_of(canvasMs);
  const bench::Spread image = bench::spread_of(peerMs);
  // Over 400 frames the 99th percentile sits near the fourth slowest. For example, 8 ms against
  // the peer's 5 ms gives 1.6 and passes the limit of 2.
  const double ratio = drawing.p99 / image.p99;
  std::printf("%s, scale %.3f: canvas frame median %.2f ms p99 %.2f ms; one image median %.2f ms p99 %.2f ms\n", label,
              canvas.view().scale(), drawing.median, drawing.p99, image.median, image.p99);
  verdicts.at_most(std::string(label) + ": p99 canvas / p99 image", ratio, 2.0, "x");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bench::TempDir root("bench_ip_mask_canvas");
  const QString rootPath = QString::fromStdString(root.root().string());
  registerAppDocumentsRoot(rootPath);
  const QImage photo = samplePhoto();
  const QString photoPath = QDir(rootPath).filePath(QStringLiteral("photo.jpg"));
  if (!photo.save(photoPath, "JPG", 90)) throw std::runtime_error("cannot write the photo");

  AppDatabase database(AppDatabaseConfig::inFolder(QDir(rootPath).filePath(QStringLiteral("db")), QStringLiteral("bench")));
  auto projects = std::make_shared<IpProjectRepository>(database);
  auto images = std::make_shared<IpImageRepository>(database);
  const std::int64_t projectId = QCoro::waitFor(projects->createProject(QStringLiteral("bench")));
  IpSilentDetailView view(true);
  SizeOnlyEngine engine;
  NoPacks packs;
  InpaintService service(std::make_shared<InpaintServiceState>(), engine, packs);
  EventBus events;
  bench::SilentTelemetry telemetry;
  // Declared after the view, service, events and telemetry it is given, so it is destroyed before
  // them.
  IpProjectDetailState state(IpProjectDetailDeps{.view = view,
                                                 .project = *QCoro::waitFor(projects->getProject(projectId)),
                                                 .projects = projects,
                                                 .images = images,
                                                 .service = service,
                                                 .events = events,
                                                 .telemetry = telemetry});
  QCoro::waitFor(state.bootstrap());
  QCoro::waitFor(state.importPaths({photoPath}));
  // Waits for the work the import started; the check below needs the photo's dimensions to have
  // arrived.
  QCoro::waitFor(state.idle());
  if (!state.current() || !state.current()->dimensionsLoaded) throw std::runtime_error("the photo was not measured");
  state.setBrushRatio(kBrushRatio);
  const double radius = ipBrushRadius(QSizeF(kPhoto), kBrushRatio);
  drawPendingStrokes(state, radius);

  // Declared before the canvas and the peer, which become its children through the layout. They
  // are destroyed first and detach themselves; in the other order the window would delete objects
  // that live on the stack.
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  IpMaskCanvas canvas(state);
  canvas.setFixedSize(kCanvas);
  ImagePeer peer(photo);
  peer.setFixedSize(kCanvas);
  layout->addWidget(&canvas);
  layout->addWidget(&peer);
  window.show();
  QApplication::processEvents();
  // An untimed first paint, so that one-time costs stay out of the measured frames.
  canvas.repaint();
  // With fewer strokes the canvas would have less to paint and the ratio would flatter it, so the
  // run stops here.
  if (state.current()->strokes.size() != std::size_t(kStrokes)) throw std::runtime_error("the strokes are missing");

  bench::Verdicts verdicts;
  measure("fit", state, canvas, peer, radius, verdicts);
  zoomTo(canvas, 4.0);
  measure("400 %", state, canvas, peer, radius, verdicts);
  state.dispose();
  // Lets work still running finish while the objects it may use are alive.
  QCoro::waitFor(state.idle());
  return verdicts.finish();
}
