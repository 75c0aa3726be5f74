/*
 * Builds scenes of the photo selection widgets, feeding them fixed sample data through callbacks.
 * Scenes that need photo files use a host widget that owns a temporary folder, the photo records
 * pointing into it and the caches the shown widget works with. Pictures are decoded in the
 * background, so such a host paints itself with grab() where a paint is needed and runs the event
 * loop until its pictures have arrived, giving up after ten seconds. The remark host waits in its
 * constructor; the gallery, watermark, slide show and grid hosts do it in a second method, which
 * the scene function calls before it returns the host.
 */
#include "pp_gallery_scenes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pick_gallery_page.h"
#include "pick_photo/page/gallery/pp_gallery_watermark.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pick_photo/page/slide_show/pick_slide_play_page.h"
#include "pick_photo/page/remark/photo_remark_dialog.h"
#include "page/component/common/common_dialog.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/marking/pp_star_filter_bar.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/project/pp_pick_phase_badge.h"
#include "page/component/common/pick_list_display_flyout_body.h"
#include "utils/app_clock.h"

namespace {

// A photo written to a folder of its own, shown as a cell would show it.
class PhotoCellHost final : public QLabel {
 public:
  PhotoCellHost(const std::function<QImage(QSize)>& samplePhoto, QSize size)
      : shootTimes([](const QString&) {
          // The future is already finished, so no file is read for the shoot time. The date is in
          // local time, which makes the millisecond count depend on the machine's time zone.
          return QtFuture::makeReadyFuture<std::int64_t>(
              QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch());
        }) {
    const QImage image = samplePhoto(size);
    photo.path = folder.filePath(QStringLiteral("IMG_2024_0501.jpg"));
    image.save(photo.path, "JPEG", 92);
    photo.fileName = QStringLiteral("IMG_2024_0501.jpg");
    // The record claims 6000 x 4000 while the saved file has only the requested size, 300 x 200 in
    // the strip scene; both have the ratio 3:2.
    photo.width = 6000;
    photo.height = 4000;
    setPixmap(QPixmap::fromImage(image));
    setFixedSize(size);
  }

  // Deletes the folder and the photo in it when the host goes, so photo.path is good only as long
  // as the host lives.
  QTemporaryDir folder;
  LocalPhoto photo;
  PpPickShootTimeCache shootTimes;
};

}  // namespace

std::unique_ptr<QWidget> ppPhotoInfoStripScene(const std::function<QImage(QSize)>& samplePhoto) {
  auto cell = std::make_unique<PhotoCellHost>(samplePhoto, QSize(300, 200));
  auto* strip = new PpPickPhotoInfoBar(cell->photo, cell->shootTimes, cell.get());
  // The top edge is the cell's height less the strip's, which puts the strip flush with the bottom
  // of the 200 px cell.
  strip->setGeometry(0, 200 - PpPickPhotoInfoBar::kHeight, 300, PpPickPhotoInfoBar::kHeight);
  return cell;
}

std::unique_ptr<QWidget> ppDisplayFlyoutScene() {
  auto host = std::make_unique<QWidget>();
  host->setStyleSheet(QStringLiteral("background: #18181A;"));
  auto* column = new QVBoxLayout(host.get());
  column->setContentsMargins(16, 16, 16, 16);
  // The getter gives the same options at every call, so nothing chosen in the flyout is stored by
  // this scene.
  column->addWidget(new PickListDisplayFlyoutBody([] { return PickListDisplayOptions{1, 0, 1}; }, {}));
  return host;
}

std::unique_ptr<QWidget> ppPhaseBadgesScene() {
  auto host = std::make_unique<QWidget>();
  host->setStyleSheet(QStringLiteral("background: #232326;"));
  auto* row = new QHBoxLayout(host.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(12);
  // Phases run from 0 to 3 inclusive, one badge each; the layout makes the host the owner of the
  // badges.
  for (std::int64_t phase = 0; phase <= 3; ++phase) row->addWidget(new PpPickPhaseBadge(phase));
  return host;
}

namespace {

// Cells of one photo, each with the marking controls of one photo state and pick mode.
class MarkingCellsHost final : public QWidget {
 public:
  explicit MarkingCellsHost(const std::function<QImage(QSize)>& samplePhoto)
      : clock(systemAppClock()), picture(QPixmap::fromImage(samplePhoto(QSize(200, 140)))) {
    setStyleSheet(QStringLiteral("background: #18181A;"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    // The first three looks vary status and pass mode in mode 0, the last three vary stars and
    // flag in mode 1. With three cells to a row, each mode fills one row, so the order here
    // matters.
    const struct {
      std::int64_t mode;
      bool passMode;
      std::int64_t status, stars, flag;
    } looks[] = {{0, false, 0, 0, 0}, {0, false, 1, 0, 0}, {0, true, 1, 0, 0},
                 {1, false, 0, 3, 0}, {1, false, 0, 5, 1}, {1, false, 0, 0, 2}};
    int index = 0;
    for (const auto& look : looks) {
      PpMarkingSeams seams;
      // Captured by value: the table is a local of the constructor, and a reference to it would
      // dangle once the overlay asks for its state later.
      seams.state = [look] { return PpMarkingState{look.mode, look.passMode, 1}; };
      // The flows are held by pointer so that this reference stays good when the vector grows and
      // moves its elements. They work with the host's clock, which is declared before them and so
      // destroyed after them.
      auto& flow = *flows.emplace_back(std::make_unique<PpPhotoMarkingFlow>(std::move(seams), *clock));
      LocalPhoto photo;
      photo.status = look.status;
      photo.stars = look.stars;
      photo.flag = look.flag;
      auto* cell = new QLabel;
      cell->setPixmap(picture);
      cell->setFixedSize(picture.size());
      auto* overlay = new PpPhotoMarkOverlay(photo, flow, false, cell);
      // The overlay's width must be settled before the move, which uses it to align the right
      // edges: an overlay 60 px wide in the 200 px cell would go to x = 140.
      overlay->adjustSize();
      overlay->move(cell->width() - overlay->width(), 0);
      // Fills the grid row by row: index 4 lands in row 1, column 1.
      grid->addWidget(cell, index / 3, index % 3);
      ++index;
    }
  }

  std::shared_ptr<AppClock> clock;
  QPixmap picture;
  std::vector<std::unique_ptr<PpPhotoMarkingFlow>> flows;
};

}  // namespace

std::unique_ptr<QWidget> ppMarkingControlsScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<MarkingCellsHost>(samplePhoto);
}

std::unique_ptr<QWidget> ppStarFilterBarScene() {
  // The view getter returns the same five numbers at every call and the actions are left at their
  // defaults, so the bar has no filter state behind it.
  return std::make_unique<PpStarFilterBar>([] { return PpStarFilterView{4, 0, 2, 3, 120}; }, PpStarFilterActions{});
}

namespace {

// A gallery over six sample photos in a folder of its own, shown once their pictures are decoded.
class GalleryHost final : public QWidget {
 public:
  GalleryHost(const std::function<QImage(QSize)>& samplePhoto, bool comparing) {
    for (int index = 0; index < 6; ++index) {
      QImage image = samplePhoto(QSize(1500, 1000));
      QPainter tint(&image);
      // A translucent wash in its own hue, from 0 for the first photo to 250 for the sixth, tells
      // the pictures apart.
      tint.fillRect(image.rect(), QColor::fromHsv(index * 50, 160, 200, 70));
      // The painter must let go of the image before it is saved below.
      tint.end();
      LocalPhoto photo;
      photo.imageId = index + 1;
      photo.fileName = QStringLiteral("IMG_%1.jpg").arg(2400 + index);
      photo.path = folder.filePath(photo.fileName);
      photo.width = 1500;
      photo.height = 1000;
      // Stars run 0, 1, 2, 3, 0, 1 over the six photos and status alternates 0 and 1; only the
      // photo at index 2 carries a flag.
      photo.stars = index % 4;
      photo.flag = index == 2 ? 1 : 0;
      photo.status = index % 2;
      image.save(photo.path, "JPEG", 90);
      photos.push_back(photo);
    }
    PpProjectSettings settings;
    settings.wmEnabled = 1;
    settings.wmLayout = 1;
    settings.wmOpacity = 35;
    settings.wmText = QStringLiteral("样片 仅供选片");
    watermark.setSource({settings, folder.path(), 1});
    PpGallerySeams seams;
    // These callbacks read the host's members each time they are called, so they hold only while
    // the host exists.
    seams.photos = [this] { return photos; };
    seams.state = [] { return PpMarkingState{1, false, 1}; };
    seams.overlay = [this](const LocalPhoto& photo) { return watermark.overlayFor(photo); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Opens at index 2, the flagged photo. The page gets the same image cache whose pending count
    // decodeInView watches; with another cache the wait would tell nothing.
    page = new PickGalleryPage(2, std::move(seams), images);
    layout->addWidget(page);
    if (comparing) {
      // Indexes 3 and 5 join the photo the page was opened on, which makes three to compare.
      page->checkToCompare(photos[3]);
      page->checkToCompare(photos[5]);
    }
  }

  // Paints once so that every picture in view is asked for, then waits for the decodes.
  void decodeInView() {
    resize(1280, 800);
    grab();
    QElapsedTimer waited;
    // The wait lasts at least 600 ms even when the decode queue empties sooner, and ends after 10
    // s even when it never does. A queue empty after 100 ms therefore still gives about 500 ms
    // more of painting.
    waited.start();
    // The tiled watermark's rasters come from a worker after the photos' first paint.
    while ((images.pendingCount() > 0 || !decodedOnce || waited.elapsed() < 600) && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // Makes sure that at least one round of events has been handled with the queue empty before
      // the loop may end.
      if (images.pendingCount() == 0 && !decodedOnce) decodedOnce = true;
      // The host is not on screen yet and gets no paint events of its own, so each pass paints it
      // by hand to pick up what has arrived.
      grab();
    }
  }

  QTemporaryDir folder;
  std::vector<LocalPhoto> photos;
  DecodedImageCache images;
  PpGalleryWatermark watermark{systemAppClock(), [this] { update(); }};
  PickGalleryPage* page;
  bool decodedOnce = false;
};

}  // namespace

std::unique_ptr<QWidget> ppPickGalleryScene(const std::function<QImage(QSize)>& samplePhoto, bool comparing) {
  auto host = std::make_unique<GalleryHost>(samplePhoto, comparing);
  // Must follow the construction, since it paints the page that the constructor built.
  host->decodeInView();
  return host;
}

namespace {

// The dialog's frame on a dimmed page, with the sample photo decoded before the picture is taken.
class RemarkHost final : public QWidget {
 public:
  explicit RemarkHost(const std::function<QImage(QSize)>& samplePhoto) {
    setStyleSheet(QStringLiteral("background: #0E0E10;"));
    photo.imageId = 1;
    photo.fileName = QStringLiteral("IMG_2401.jpg");
    photo.path = folder.filePath(photo.fileName);
    // Written before the dialog is built, so that the file is there when its decode is asked for.
    samplePhoto(QSize(900, 600)).save(photo.path, "JPEG", 90);
    // Both tags also occur in the project's comma-separated list of four below, so they show as
    // chosen among the tags on offer.
    photo.tags = QStringLiteral("精修,加急");
    photo.remark = QStringLiteral("皮肤提亮，背景换成浅灰");
    PpRemarkSeams seams;
    seams.settings = [] {
      PpProjectSettings settings;
      settings.statusTags = 1;
      settings.statusRemark = 1;
      settings.tags = QStringLiteral("精修,调色,换背景,加急");
      // Wrapping the value makes the lambda return an optional, not bare settings.
      return std::optional(settings);
    };
    CommonDialogOptions options;
    options.width = 400;
    options.height = 800;
    options.headerColor = QColor(0xFF272729);
    auto* layout = new QVBoxLayout(this);
    // Leaves a rim of the dimmed page around the 400 x 800 dialog, 40 px at the sides and 30 px
    // above and below.
    layout->setContentsMargins(40, 30, 40, 30);
    layout->addWidget(new CommonDialog(options, std::make_unique<PhotoRemarkDialog>(photo, std::move(seams), images)));
    // Nothing is painted before this wait, so it covers just the decodes already requested while
    // the dialog was being built; with none pending it ends at once.
    QElapsedTimer waited;
    waited.start();
    while (images.pendingCount() > 0 && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  QTemporaryDir folder;
  LocalPhoto photo;
  DecodedImageCache images;
};

}  // namespace

std::unique_ptr<QWidget> ppPhotoRemarkDialogScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<RemarkHost>(samplePhoto);
}

namespace {

// Four copies of one photo, each under a watermark layer, shown once the picture and the rasters are ready.
class WatermarkHost final : public QWidget {
 public:
  explicit WatermarkHost(const std::function<QImage(QSize)>& samplePhoto) : clock(systemAppClock()) {
    setStyleSheet(QStringLiteral("background: #18181A;"));
    QImage mark(120, 60, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without this fill, noise would show around the rounded
    // plate.
    mark.fill(Qt::transparent);
    {
      QPainter painter(&mark);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor(255, 255, 255, 230));
      painter.setPen(Qt::NoPen);
      painter.drawRoundedRect(QRectF(4, 4, 112, 52), 10, 10);
      // The plate was drawn without a pen to have no outline, but text is drawn with the pen, so
      // one is set again here.
      painter.setPen(QColor(30, 30, 30));
      QFont font = painter.font();
      font.setPixelSize(26);
      font.setBold(true);
      painter.setFont(font);
      painter.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
    }
    // The name and folder must match the picture name and imageDir given to the layers below, or
    // the picture marks would find no file.
    mark.save(folder.filePath(QStringLiteral("wm_custom.png")));
    const QPixmap picture = QPixmap::fromImage(samplePhoto(QSize(420, 280)));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    // Type 0 is the text mark and 1 the picture; layout 0 is the nine-grid and 1 the tiling. In
    // two columns, the rows of the grid then show the type and the columns the layout.
    const struct {
      std::int64_t type;
      std::int64_t layout;
    } looks[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    int index = 0;
    for (const auto& look : looks) {
      auto* photo = new QLabel;
      photo->setPixmap(picture);
      photo->setFixedSize(picture.size());
      PpWatermarkLayerParams params;
      params.config = PpWatermarkVisualConfig{1, look.type, look.layout, 8, 70, QStringLiteral("样片 仅供选片"), 0xFFFFFFFF,
                                              QStringLiteral("wm_custom.png")};
      params.imageDir = folder.path();
      params.edgePadding = 8;
      params.textShadow = true;
      auto* layer = new PpWatermarkLayer(clock, params, photo);
      // No layout manages the layer inside its label, so it takes the label's size by hand, here
      // the fixed 420 x 280.
      layer->resize(photo->size());
      layers.push_back(layer);
      grid->addWidget(photo, index / 2, index % 2);
      ++index;
    }
  }

  // Paints until every picture is decoded and every tiled raster drawn.
  void settle() {
    // The size hint adds up to 884 x 604: two photos of 420 x 280 each way, one 12 px gap and 16
    // px margins.
    resize(sizeHint());
    QElapsedTimer waited;
    waited.start();
    // Checks each layer for what its configuration needs: a picture mark its decoded picture, a
    // tiled mark its drawn raster, a tiled picture both. A text mark in the nine-grid needs
    // neither and counts as ready at once.
    const auto ready = [this] {
      for (PpWatermarkLayer* layer : layers) {
        PpWatermarkPainter& painter = layer->painter();
        if (painter.params().config->isImage() && painter.picture().isNull()) return false;
        // The null test has to come first, as there may be no raster object yet.
        if (painter.params().config->isTiled() && (painter.raster() == nullptr || painter.raster()->image().isNull()))
          return false;
      }
      return true;
    };
    while (!ready() && waited.elapsed() < 10000) {
      // Painting comes before the events, so that work started by a paint can deliver its result
      // in the same pass.
      grab();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  std::shared_ptr<AppClock> clock;
  QTemporaryDir folder;
  // Plain pointers for settle() to poll; the layers belong to their photo labels.
  std::vector<PpWatermarkLayer*> layers;
};

}  // namespace

std::unique_ptr<QWidget> ppWatermarkLayerScene(const std::function<QImage(QSize)>& samplePhoto) {
  auto host = std::make_unique<WatermarkHost>(samplePhoto);
  host->settle();
  return host;
}

namespace {

// A slide show page over three sample photos, or over an empty list.
class SlideShowHost final : public QWidget {
 public:
  SlideShowHost(const std::function<QImage(QSize)>& samplePhoto, bool withPhotos) : clock(systemAppClock()) {
    // The flag is part of the loop condition, so without photos no file is written and the list
    // stays empty.
    for (int index = 0; withPhotos && index < 3; ++index) {
      LocalPhoto photo;
      photo.imageId = index + 1;
      photo.path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(index));
      samplePhoto(QSize(1500, 1000)).save(photo.path, "JPEG", 90);
      photos.push_back(photo);
    }
    PpSlideShowSeams seams;
    seams.photos = [this] { return photos; };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new PickSlidePlayPage(std::move(seams), images, clock);
    layout->addWidget(page);
  }

  // Pauses as the space bar does and waits for the first photo.
  void pauseOnFirst() {
    resize(1100, 700);
    // Lays out and paints the page before the key press, although the host is not shown.
    grab();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the page, the key needs neither focus nor a visible window. sendEvent
    // handles it before returning and takes no ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(page, &space);
    QElapsedTimer waited;
    waited.start();
    while (images.pendingCount() > 0 && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  std::shared_ptr<AppClock> clock;
  QTemporaryDir folder;
  std::vector<LocalPhoto> photos;
  DecodedImageCache images;
  PickSlidePlayPage* page;
};

}  // namespace

std::unique_ptr<QWidget> ppSlideShowScene(const std::function<QImage(QSize)>& samplePhoto, bool withPhotos) {
  auto host = std::make_unique<SlideShowHost>(samplePhoto, withPhotos);
  // The empty show has nothing to decode or pause; it also skips the resize to 1100 x 700 and
  // keeps its own size.
  if (withPhotos) host->pauseOnFirst();
  return host;
}

namespace {

// The pick page's grid of 24 photos in the masonry layout with the information strip on: tags, ribbons,
// pre-retouch badges and the project's text watermark, the thumbnails decoded before the picture is taken.
class GridHost final : public QWidget {
 public:
  explicit GridHost(const std::function<QImage(QSize)>& samplePhoto)
      : shootTimes([](const QString&) {
          return QtFuture::makeReadyFuture<std::int64_t>(QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch());
        }) {
    // The page's background; a style sheet would reach every layer of the cells.
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0x10, 0x10, 0x12));
    setPalette(page);
    // Without this, a widget placed inside a parent would not paint the window colour set above.
    setAutoFillBackground(true);
    settings.wmEnabled = 1;
    settings.wmType = 0;
    settings.wmLayout = 1;
    settings.wmOpacity = 30;
    settings.wmText = QStringLiteral("样片 仅供选片");
    for (int index = 0; index < 24; ++index) {
      LocalPhoto photo;
      photo.imageId = index + 1;
      photo.fileName = QStringLiteral("IMG_%1.jpg").arg(2400 + index);
      photo.path = folder.filePath(photo.fileName);
      // Every third photo, from index 1 to 22, is upright. The small files keep the 2:3 or 3:2
      // ratio of the recorded sizes, so a cell shaped by the record fits its picture.
      const bool portrait = index % 3 == 1;
      samplePhoto(portrait ? QSize(400, 600) : QSize(600, 400)).save(photo.path, "JPEG", 88);
      photo.width = portrait ? 4000 : 6000;
      photo.height = portrait ? 6000 : 4000;
      // Marks indexes 2, 9, 16 and 23; the tags below go to 0, 5, 10, 15 and 20, so no photo has
      // both.
      photo.recommended = index % 7 == 2 ? 1 : 0;
      if (index % 5 == 0) photo.tags = QStringLiteral("精修,加急");
      photos.push_back(photo);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first function makes a cell, the second gives new inputs to an existing one. Both go
    // through inputsOf, so a cell looks the same whichever way it got its photo.
    grid = new PpPickPhotoGrid(
        [this](const LocalPhoto& photo, int index, QSizeF) {
          return std::make_unique<PickPhotoGridCell>(inputsOf(photo, index), PpGridCellHooks{}, images, shootTimes,
                                                     systemAppClock());
        },
        [this](QWidget& cell, const LocalPhoto& photo, int index, QSizeF) {
          // The cast holds because the function above makes no other kind of cell; change both
          // together.
          static_cast<PickPhotoGridCell&>(cell).setInputs(inputsOf(photo, index));
        });
    layout->addWidget(grid);
  }

  // Gathers what a cell shows from the photo, the shared project settings and its index; the
  // pre-retouch badge falls on every fourth photo, indexes 3, 7 and so on to 23.
  PpGridCellInputs inputsOf(const LocalPhoto& photo, int index) const {
    return PpGridCellInputs{.photo = photo, .fit = ImageFit::Contain, .showInfo = true, .settings = settings,
                            .watermarkFolder = folder.path(), .watermarkEpoch = 0, .preRetouchPreset = index % 4 == 3};
  }

  void decodeInView() {
    resize(1280, 800);
    // The 1280 repeats the width the host was just given, so that the columns are worked out for
    // the real width.
    const PpPickGridGeometry geometry = PpPickGridGeometry::of(1280, 300, false);
    // The 24 in the key repeats the number of photos made in the constructor and has to change
    // with it.
    grid->setInput({photos, geometry, 0, ppPickGridIdentityKey(0, 1, 1, geometry.columns, 24)});
    QElapsedTimer waited;
    waited.start();
    // Nothing has been painted yet, so the queue may be empty at the first test; the 600 ms
    // minimum keeps the loop going through the first paints, which can ask for thumbnails.
    while ((images.pendingCount() > 0 || waited.elapsed() < 600) && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      grab();
    }
  }

  QTemporaryDir folder;
  std::vector<LocalPhoto> photos;
  PpProjectSettings settings;
  DecodedImageCache images;
  PpPickShootTimeCache shootTimes;
  PpPickPhotoGrid* grid;
};

}  // namespace

std::unique_ptr<QWidget> ppPickGridScene(const std::function<QImage(QSize)>& samplePhoto) {
  auto host = std::make_unique<GridHost>(samplePhoto);
  host->decodeInView();
  return host;
}
