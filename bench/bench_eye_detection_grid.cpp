// The closed-eye check's photo grid over 2,000 checked photos, every one closed with two eye regions drawn,
// its badge and a correction dot, beside the same view painting its 2,000 cells plain (a filled tile and its
// number), in the same window and run: the time to the first painted frame, then a scroll walk over the whole
// list with the thumbnails already decoded, each frame a scroll step and the paint it asks for. Limit: the
// grid's first frame and its p99 frame at most 2× the plain view's.
#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "page/component/common/decoded_image_cache.h"
#include "page/eye_detection/eye_detection_photo.h"
#include "page/eye_detection/eye_detection_photo_grid.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotos = 2000;
constexpr int kFrames = 600;
constexpr int kViewWidth = 1100;
constexpr int kViewHeight = 860;

void turnFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Plain cells: a filled tile and its number, in the sizes the grid's own cells take.
class PlainEyeCell final : public QStyledItemDelegate {
 public:
  PlainEyeCell(QAbstractItemDelegate* sizes, QObject* parent) : QStyledItemDelegate(parent), _sizes(sizes) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect.adjusted(0, 0, -EyeDetectionPhotoGrid::kGap, -EyeDetectionPhotoGrid::kGap),
                      QColor(48, 48, 52));
    painter->setPen(Qt::white);
    painter->drawText(option.rect, Qt::AlignCenter, QString::number(index.row()));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return _sizes->sizeHint(option, index);
  }

 private:
  QAbstractItemDelegate* _sizes;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

// Counts the paints a viewport receives.
class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// One scroll step and the paint it asks for, as the user gets it: the tiles scrolled in are drawn (and any
// preparation they need) within the measured frame. The walk goes down and back up. Every step must have
// painted the viewport, or the figures would time nothing.
std::vector<double> scrollWalk(QAbstractScrollArea& view) {
  QScrollBar* bar = view.verticalScrollBar();
  const int step = std::max(1, (bar->maximum() - bar->minimum()) * 2 / kFrames);
  PaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  std::vector<double> frames;
  int direction = 1;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (bar->value() >= bar->maximum()) direction = -1;
    const int painted = counter.paints;
    const auto start = bench::Clock::now();
    bar->setValue(bar->value() + direction * step);
    QCoreApplication::sendPostedEvents();
    frames.push_back(bench::ms_since(start));
    if (counter.paints == painted) {
      std::printf("a scroll step painted nothing\n");
      std::exit(1);
    }
  }
  view.viewport()->removeEventFilter(&counter);
  return frames;
}

double firstFrame(QAbstractScrollArea& view) {
  const auto start = bench::Clock::now();
  view.show();
  view.viewport()->repaint();
  return bench::ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);

  EyePhotoList photos;
  photos.reserve(kPhotos);
  int nextId = 1;
  for (int k = 0; k < kPhotos; ++k) {
    EyePhotoState photo = newEyePhotos({QStringLiteral("/shots/IMG_%1.jpg").arg(10000 + k)}, nextId).front();
    photo.status = EyeStatus::Done;
    photo.detectedClosed = true;
    photo.manualClosed = k % 4 == 0 ? std::optional<bool>(true) : std::nullopt;
    photo.closedRegions = {{1500, 1200, 300, 160}, {2300, 1210, 300, 160}};
    photo.imageWidth = 6000;
    photo.imageHeight = 4000;
    photos.push_back(std::move(photo));
  }
  QList<int> all;
  for (int k = 0; k < kPhotos; ++k) all.append(k);

  // Every thumbnail decodes to one 400 × 267 picture, so the walk measures painting, not decoding. The cache
  // holds all of them (2,000 × 417 KiB is more than its usual bound), so the measured walks start none.
  QImage thumbnail(400, 267, QImage::Format_RGB32);
  thumbnail.fill(QColor(90, 120, 160));
  int decodes = 0;
  DecodedImageCache cache(
      [thumbnail, &decodes](const QString&, QSize) {
        ++decodes;
        return QtConcurrent::run([thumbnail] { return thumbnail; });
      },
      DecodedImageCacheLimits{.decodeWidth = EyeDetectionPhotoGrid::kDecodeWidth,
                              .capacityKiB = qint64(kPhotos) * thumbnail.sizeInBytes() / 1024 + 1024,
                              .maxEntries = kPhotos});

  QWidget window;
  window.resize(kViewWidth * 2, kViewHeight);
  auto* row = new QHBoxLayout(&window);
  auto* grid = new EyeDetectionPhotoGrid(photos, cache, {}, systemAppClock(), &window);
  auto* plain = new EyeDetectionPhotoGrid(photos, cache, {}, systemAppClock(), &window);
  plain->setItemDelegate(new PlainEyeCell(plain->itemDelegate(), plain));
  for (EyeDetectionPhotoGrid* view : {grid, plain}) {
    view->setFixedSize(kViewWidth, kViewHeight);
    view->setShown(all, false);
    view->hide();
    row->addWidget(view);
  }
  window.show();
  turnFor(50);

  const double gridFirst = firstFrame(*grid);
  const double plainFirst = firstFrame(*plain);

  // One pass to decode every thumbnail into the cache, then the measured walks.
  scrollWalk(*grid);
  for (int turn = 0; turn < 400 && cache.pendingCount() > 0; ++turn) turnFor(5);
  grid->verticalScrollBar()->setValue(0);
  const int warmDecodes = decodes;
  const std::vector<double> gridFrames = scrollWalk(*grid);
  const std::vector<double> plainFrames = scrollWalk(*plain);
  bench::Verdicts verdicts;
  if (decodes != warmDecodes || warmDecodes != kPhotos) {
    std::printf("the thumbnails were not all cached: %d decoded before the walks, %d during them\n", warmDecodes,
                decodes - warmDecodes);
    verdicts.not_measured("closed-eye grid / plain cells", "the thumbnails were not all cached before the walks");
    delete grid;
    delete plain;
    return verdicts.finish();
  }

  std::printf("%-44s %8.2f ms\n", "closed-eye grid, first frame", gridFirst);
  std::printf("%-44s %8.2f ms\n", "plain cells, first frame", plainFirst);
  std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms\n", "closed-eye grid, scrolling", percentile(gridFrames, 0.5),
              percentile(gridFrames, 0.99));
  std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms\n", "plain cells, scrolling", percentile(plainFrames, 0.5),
              percentile(plainFrames, 0.99));
  const double firstRatio = gridFirst / std::max(plainFirst, 1e-6);
  const double p99Ratio = percentile(gridFrames, 0.99) / std::max(percentile(plainFrames, 0.99), 1e-6);
  verdicts.at_most("closed-eye grid / plain cells, first frame", firstRatio, 2.0, "x");
  verdicts.at_most("closed-eye grid / plain cells, p99 scroll frame", p99Ratio, 2.0, "x");
  delete grid;
  delete plain;
  return verdicts.finish();
}
