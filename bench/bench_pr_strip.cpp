// The retouch page's photo strip scrolled over a project of 5,000 photos beside a QListView of 5,000 plain
// coloured cells of the same size and spacing in a window of the same size. Both are scrolled at a steady
// 40 px a frame, right and back three times, over the first 200 photos, whose 300-pixel thumbnails (eight
// distinct pictures behind hard links in the project's cache folder) the strip has decoded beforehand; each
// frame is painted synchronously into the window's backing store on Qt's offscreen platform and timed on the
// monotonic clock. Limit: the strip's p99 frame at most 2× the list's.
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "portrait_retouch/page/list/pr_photo_strip.h"
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotos = 5'000;
constexpr int kScrolledPhotos = 200;
constexpr int kDistinctPictures = 8;
constexpr QSize kWindowSize{1280, PrPhotoStrip::kHeight};
constexpr int kStepPx = 40;
constexpr int kScrollCycles = 3;
constexpr double kLimit = 2.0;

using bench::Spread;

// A 300 × 200 thumbnail: a sky over ground with a face-toned oval, its hues shifted by `seed`.
QImage thumbnail(int seed) {
  QImage image(300, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(QRect(0, 0, 300, 120), QColor::fromHsv((seed * 45) % 360, 90, 230));
  painter.fillRect(QRect(0, 120, 300, 80), QColor::fromHsv((seed * 45 + 120) % 360, 160, 110));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(224, 172, 140));
  painter.drawEllipse(QRect(110 + seed, 40, 80, 110));
  return image;
}

// The photos' rows and their engine thumbnails in `cacheDir`.
std::vector<PrImage> storePhotos(const QString& cacheDir) {
  std::vector<QString> pictures;
  for (int i = 0; i < kDistinctPictures; ++i) {
    pictures.push_back(QStringLiteral("%1/picture_%2.jpg").arg(cacheDir).arg(i));
    thumbnail(i).save(pictures.back(), "JPG", 85);
  }
  std::vector<PrImage> photos;
  photos.reserve(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    const std::int64_t id = i + 1;
    std::filesystem::create_hard_link(pictures[static_cast<std::size_t>(i % kDistinctPictures)].toStdString(),
                                      QStringLiteral("%1/%2_thumb_full.jpg").arg(cacheDir).arg(id).toStdString());
    PrImage photo;
    photo.id = id;
    photo.path = QStringLiteral("/shoot/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    photos.push_back(photo);
  }
  return photos;
}

// The horizontal scroll positions of the timed frames: right over the scrolled range and back, three times.
std::vector<int> scrollPath() {
  const int end = kScrolledPhotos * (PrPhotoStrip::kCell + PrPhotoStrip::kGap) - kWindowSize.width();
  std::vector<int> path;
  for (int cycle = 0; cycle < kScrollCycles; ++cycle) {
    for (int x = 0; x <= end; x += kStepPx) path.push_back(x);
    for (int x = end; x >= 0; x -= kStepPx) path.push_back(x);
  }
  return path;
}

// Each frame's paint time in milliseconds, the scroll bar set before each.
std::vector<double> timeFrames(QWidget& window, QScrollBar& bar, const std::vector<int>& path) {
  std::vector<double> frames;
  frames.reserve(path.size());
  for (const int x : path) {
    bar.setValue(x);
    const bench::Clock::time_point start = bench::Clock::now();
    window.repaint();
    frames.push_back(bench::ms_since(start));
  }
  return frames;
}

// The strip scrolled once over the range, each frame's thumbnails decoded before the next.
void warmThumbnails(PrPhotoStrip& strip, const std::vector<int>& path) {
  for (const int x : path) {
    strip.horizontalScrollBar()->setValue(x);
    strip.repaint();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

void print(const char* name, const Spread& spread) {
  std::printf("%-28s median %.3f ms, p99 %.3f ms, max %.3f ms\n", name, spread.median, spread.p99, spread.max);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir cache;
  const std::vector<PrImage> photos = storePhotos(cache.path());
  const std::vector<int> path = scrollPath();

  PrThumbnailCache thumbnails(kScrolledPhotos + 56);
  PrPhotoStrip strip(thumbnails, PrStripActions{});
  PrStripContent content;
  content.photos = photos;
  content.order.resize(photos.size());
  for (int i = 0; i < kPhotos; ++i) content.order[static_cast<std::size_t>(i)] = i;
  content.currentIndex = 0;
  content.thumbDir = cache.path();
  strip.setContent(std::move(content));
  strip.resize(kWindowSize);
  strip.show();
  warmThumbnails(strip, path);

  QStandardItemModel model(kPhotos, 1);
  for (int i = 0; i < kPhotos; ++i) {
    auto* item = new QStandardItem;
    item->setData(QColor::fromHsv((i * 37) % 360, 120, 200), Qt::BackgroundRole);
    item->setSizeHint(QSize(PrPhotoStrip::kCell, PrPhotoStrip::kCell));
    model.setItem(i, item);
  }
  QListView list;
  list.setModel(&model);
  list.setFlow(QListView::LeftToRight);
  list.setWrapping(false);
  list.setUniformItemSizes(true);
  list.setSpacing(PrPhotoStrip::kGap / 2);
  list.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list.resize(kWindowSize);
  list.show();
  QCoreApplication::processEvents();

  std::vector<double> stripFrames;
  std::vector<double> listFrames;
  for (int round = 0; round < 2; ++round) {  // alternated, so that both see the same load
    const std::vector<double> ownFrames = timeFrames(strip, *strip.horizontalScrollBar(), path);
    const std::vector<double> peerFrames = timeFrames(list, *list.horizontalScrollBar(), path);
    if (round == 0) continue;  // the first round warms both
    stripFrames = ownFrames;
    listFrames = peerFrames;
  }
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  const Spread own = bench::spread_of(stripFrames);
  const Spread peer = bench::spread_of(listFrames);
  std::printf("%zu frames each, %d photos, %d scrolled\n", stripFrames.size(), kPhotos, kScrolledPhotos);
  print("photo strip", own);
  print("QListView of plain cells", peer);
  const double ratio = own.p99 / peer.p99;
  bench::Verdicts verdicts;
  verdicts.at_most("strip p99 / list p99", ratio, kLimit, "x");
  return verdicts.finish();
}
