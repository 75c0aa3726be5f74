/*
 * Spoils a library photo in two places, drops it into the app as a project, and judges the
 * exported repair against the unspoiled picture kept in memory. The steps of one run object go in
 * a fixed order: write the photo, wait for its import, brush both spots, repair, export and
 * compare. Each step returns a `std::expected`, and the first error ends the run and becomes the
 * caller's result. Waits watch the page's state with a time limit, and a screen is shot only after
 * it has stopped changing.
 */
#include "ip_real_photo_shots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "event_loop_wait.h"
#include "folder_chooser_input.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_project_detail_page.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "still_screen.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

using IpShoot = std::function<void(const QString& name, QWidget& window)>;

const QString kSkimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
// Both centres and radii are in photo pixels; `brushOver` maps the centres to the canvas, and
// `discMean` uses them directly on the images.
constexpr QPoint kBlemish(540, 50);  // on the wood, top right
constexpr int kBlemishRadius = 7;
constexpr QPoint kObject(470, 300);  // on the wood, right of the saucer
constexpr int kObjectRadius = 40;
constexpr int kTolerance = 22;  // levels per channel between the repaired area's mean and the hidden wood's

// The mean colour of `image` over the disc.
QColor discMean(const QImage& image, QPoint centre, int radius) {
  double sum[3] = {0, 0, 0};
  int count = 0;
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
      // Keeps the round part of the square and clips it to the image. With radius 7, the offset
      // (7, 0) counts, while (5, 5) is about 7.07 away and is skipped.
      if (std::hypot(x - centre.x(), y - centre.y()) > radius || !image.rect().contains(x, y)) continue;
      const QColor c = image.pixelColor(x, y);
      sum[0] += c.red(), sum[1] += c.green(), sum[2] += c.blue();
      ++count;
    }
  }
  // A disc wholly outside the image, or a null image, has no pixels to average; the invalid colour
  // avoids dividing by zero.
  if (count == 0) return {};
  return QColor(int(std::lround(sum[0] / count)), int(std::lround(sum[1] / count)), int(std::lround(sum[2] / count)));
}

// Each channel must pass by itself, limits included: a difference of 22 in all three is near, 23
// in a single one is not.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= kTolerance && std::abs(a.green() - b.green()) <= kTolerance &&
         std::abs(a.blue() - b.blue()) <= kTolerance;
}

class IpRealPhotoRun {
 public:
  IpRealPhotoRun(QWidget& window, std::chrono::milliseconds safety, const IpShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  // Looked up afresh at each call and null until the page shows. `imported` tests for that; the
  // later steps dereference it directly, so they may run only after `imported` has succeeded.
  IpProjectDetailPage* page() const { return shownWidget<IpProjectDetailPage>(); }
  std::expected<QString, QString> writePhoto(const QString& folder);
  std::expected<void, QString> imported();
  std::expected<void, QString> brushOver(QPoint photoPoint, int strokes);
  std::expected<void, QString> repairOnEnter();
  std::expected<void, QString> exportAndCompare(const QString& folder);

  QWidget& _window;
  std::chrono::milliseconds _safety;
  // A reference to the caller's function, as `_window` is to its window: both must outlive the
  // run.
  const IpShoot& _shoot;
  // The photo before anything is painted on it, set by `writePhoto` and needed by
  // `exportAndCompare` for both size and colours.
  QImage _original;
};

// Returns the folder that holds the photo, not the file, because the folder is what gets dropped.
std::expected<QString, QString> IpRealPhotoRun::writePhoto(const QString& folder) {
  // Converting a null image gives a null image, so the check below still catches an unreadable
  // file.
  _original = QImage(kSkimage + QStringLiteral("coffee.png")).convertToFormat(QImage::Format_RGB888);
  const QImage astronaut(kSkimage + QStringLiteral("astronaut.png"));
  if (_original.isNull() || astronaut.isNull()) return std::unexpected(QStringLiteral("python3-skimage's photos cannot be read"));
  // The copy shares its pixels until the painter first writes to it, then detaches; `_original`
  // stays unpainted.
  QImage photo = _original;
  QPainter painter(&photo);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath disc;
  disc.addEllipse(QPointF(kObject), kObjectRadius, kObjectRadius);
  painter.setClipPath(disc);
  // The 80 × 80 cut lands with its top left at (430, 260), which centres it on (470, 300); the
  // clip leaves only its inscribed disc.
  painter.drawImage(kObject - QPoint(kObjectRadius, kObjectRadius), astronaut, QRect(180, 40, 2 * kObjectRadius, 2 * kObjectRadius));
  // The blemish lies outside the clip disc, so nothing of it would be drawn with clipping still
  // on.
  painter.setClipping(false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 20, 15));
  painter.drawEllipse(QPointF(kBlemish), kBlemishRadius, kBlemishRadius);
  painter.end();
  const QString photos = QDir(folder).filePath(QStringLiteral("咖啡桌"));
  if (!QDir().mkpath(photos)) return std::unexpected(QStringLiteral("cannot create %1").arg(photos));
  const QString path = QDir(photos).filePath(QStringLiteral("咖啡.jpg"));
  if (!photo.save(path, "JPEG", 95)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return photos;
}

std::expected<void, QString> IpRealPhotoRun::imported() {
  // The null test must come first, as the other conditions go through the page. A positive width
  // means the photo has been measured, which the mapping from photo to canvas in `brushOver`
  // builds on.
  const auto done = waitUntil(
      [&] {
        return page() != nullptr && std::ssize(page()->state().images()) == 1 && page()->state().current() != nullptr &&
               page()->state().current()->width > 0 && page()->canvas()->isVisible();
      },
      _safety, QStringLiteral("the photo imported (the inpainting model fetched at start-up)"));
  if (!done) return done;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_real_imported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_real_imported"), _window);
  return {};
}

// A short drag across `photoPoint` (photo pixels), as a user dabs the brush on a spot.
std::expected<void, QString> IpRealPhotoRun::brushOver(QPoint photoPoint, int strokes) {
  IpMaskCanvas& canvas = *page()->canvas();
  const QPointF at = canvas.view().toViewport(QPointF(photoPoint));
  // The 6 pixels are added after the mapping, so the drag is 12 canvas pixels long at whatever
  // scale the photo is shown.
  const QPoint from = (at - QPointF(6, 0)).toPoint(), to = (at + QPointF(6, 0)).toPoint();
  if (auto drawn = dragAsUser(canvas, from, to, 6); !drawn) return drawn;
  // `strokes` is the total expected after this drag, not the number added: 1 after the blemish, 2
  // after the object.
  return waitUntil([&] { return std::ssize(page()->state().current()->strokes) == strokes; }, _safety,
                   QStringLiteral("stroke %1 on the photo").arg(strokes));
}

std::expected<void, QString> IpRealPhotoRun::repairOnEnter() {
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_real_pending")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_real_pending"), _window);
  pressKeyAsUser(*page()->canvas(), Qt::Key_Return);
  // Not repairing is also true before a repair starts, so the edits must be there too. One Enter
  // covers both strokes.
  const auto repaired = waitUntil(
      [&] { return !page()->state().isRepairing() && page()->state().current()->hasEdits; }, _safety,
      QStringLiteral("the photo repaired on Enter"));
  if (!repaired) return repaired;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_real_repaired")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_real_repaired"), _window);
  return {};
}

std::expected<void, QString> IpRealPhotoRun::exportAndCompare(const QString& folder) {
  const QString out = QDir(folder).filePath(QStringLiteral("交付"));
  if (!QDir().mkpath(out)) return std::unexpected(QStringLiteral("cannot create %1").arg(out));
  const QString written = QDir(out).filePath(QStringLiteral("修复结果/") + QFileInfo(page()->state().current()->path).fileName());
  if (auto pressed = clickAsUserWhenFree(*page()->exportButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(out, _safety); !chose) return chose;
  // The file may exist while it is still being written, hence the wait for the export to end as
  // well. `folder` must not already hold this file, or its existence proves nothing.
  const auto exported = waitUntil([&] { return !page()->state().isExporting() && QFile::exists(written); }, _safety,
                                  QStringLiteral("the export of %1").arg(written));
  if (!exported) return exported;
  const QImage result = QImage(written).convertToFormat(QImage::Format_RGB888);
  // Also catches an unreadable export: a null image has size 0 × 0, which never matches the
  // original.
  if (result.size() != _original.size())
    return std::unexpected(QStringLiteral("%1 reads as %2 × %3").arg(written).arg(result.width()).arg(result.height()));
  struct Spot {
    const char* what;
    QPoint centre;
    int radius;
  };
  // The corner was never brushed, so it shows that the repair left the rest of the photo alone.
  // The means are compared, not single pixels, since a repair need not reproduce the grain of the
  // wood.
  for (const Spot& spot : {Spot{"the blemish", kBlemish, kBlemishRadius}, Spot{"the object", kObject, kObjectRadius},
                           Spot{"the untouched corner", QPoint(30, 370), 20}}) {
    const QColor seen = discMean(result, spot.centre, spot.radius), hidden = discMean(_original, spot.centre, spot.radius);
    if (!near(seen, hidden))
      return std::unexpected(QStringLiteral("the export shows %1 at %2, where the wood is %3")
                                 .arg(seen.name(), QString::fromLatin1(spot.what), hidden.name()));
  }
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_real_exported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_real_exported"), _window);
  return {};
}

// The order is fixed: the stroke totals 1 and 2 count on the blemish being brushed first, and the
// repair on both strokes being drawn.
std::expected<void, QString> IpRealPhotoRun::run(const QString& folder) {
  const auto photos = writePhoto(folder);
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kIpPaneIndex, *photos, _safety, QStringLiteral("ip_real"), _shoot);
  if (!created) return created;
  if (auto done = imported(); !done) return done;
  if (auto done = brushOver(kBlemish, 1); !done) return done;
  if (auto done = brushOver(kObject, 2); !done) return done;
  if (auto done = repairOnEnter(); !done) return done;
  return exportAndCompare(folder);
}

}  // namespace

std::expected<void, QString> captureIpRealPhotoScreens(QWidget& window, const QString& folder,
                                                       std::chrono::milliseconds safety,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot) {
  IpRealPhotoRun run(window, safety, shoot);
  return run.run(folder);
}
