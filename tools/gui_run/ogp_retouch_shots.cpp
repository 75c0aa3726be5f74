#include "ogp_retouch_shots.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "event_loop_wait.h"
#include "ogp_brush_options_shots.h"
#include "ogp_detail_shots.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_hint.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_button.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"
#include "screen_shot.h"
#include "shot_colours.h"
#include "user_input.h"

namespace {

// A photo nobody has edited: its preview is the photo's own file, with no fused preview in memory.
constexpr int kRetouchedPhoto = 2;
constexpr int kStrokeSteps = 12;
// A stroke shows over much of the band it crosses, not along a few pixels of its edge.
constexpr int kPaintedShare = 8;
// A blur of two flat colours shows only near their border, over a thin strip of the band.
constexpr int kBlurredShare = 80;
constexpr int kColourTolerance = 24;
constexpr int kLookIntervalMs = 50;

std::size_t strokeCount(const OgpProjectDetailPage& page) {
  const OgpStrokeList& strokes = page.preview()->inputs().strokes;
  return strokes ? strokes->size() : 0;
}

// The brush ready to paint: no hint in its way ("按住 Alt 点击设置取样点", "中间图加载中…").
std::expected<void, QString> waitBrushReady(OgpCloneStampOverlay& overlay, std::chrono::milliseconds safety) {
  QString shown;
  const auto ready = waitUntil(
      [&] {
        const OgpCloneStampHint* hint = overlay.hint();
        shown = hint != nullptr && hint->isVisible() ? hint->text() : QString();
        return shown.isEmpty();
      },
      safety, QStringLiteral("the brush ready to paint"));
  if (!ready) return std::unexpected(QStringLiteral("%1 (the hint reads %2)").arg(ready.error(), shown));
  return {};
}

QRect inShot(QWidget& window, const QWidget& widget, const QRect& area) {
  return area.translated(widget.mapToGlobal(QPoint(0, 0)) - window.frameGeometry().topLeft());
}

QRectF asFractions(const QWidget& widget, const QRect& area) {
  const double w = widget.width();
  const double h = widget.height();
  return {area.x() / w, area.y() / h, area.width() / w, area.height() / h};
}

// Pixels of `area` that show neither of two colours: what a blur across their border leaves.
int mixedPixels(const QImage& shot, const QRect& area, QColor one, QColor other) {
  const QRect clipped = area.intersected(shot.rect());
  return clipped.width() * clipped.height() - pixelsNear(shot, clipped, one, kColourTolerance) -
         pixelsNear(shot, clipped, other, kColourTolerance);
}

// One stroke from `from` to `to`, then the preview lists it and shows it: `shown` tells from a shot (and the
// band the stroke crossed in its pixels) whether the user sees it. A shot taken before the stroke would not
// do as a reference: the photo brightens as the highlight's veil goes with the tool change.
std::expected<QRect, QString> paintStroke(QWidget& window, OgpProjectDetailPage& page, OgpCloneStampOverlay& overlay,
                                          QPoint from, QPoint to, int band, std::chrono::milliseconds safety,
                                          const std::function<std::optional<QString>(const QImage&, const QRect&)>& shown) {
  const QRect crossed = QRect(from, to).normalized().adjusted(-band, -band, band, band);
  const std::size_t strokesBefore = strokeCount(page);
  if (auto painted = dragAsUser(overlay, from, to, kStrokeSteps); !painted) return std::unexpected(painted.error());
  QPointer<OgpProjectDetailPage> guarded = &page;
  const auto listed = waitUntil([&] { return !guarded || strokeCount(*guarded) > strokesBefore; }, safety,
                                QStringLiteral("the stroke listed on the photo"));
  if (!listed) return std::unexpected(listed.error());
  if (!guarded) return std::unexpected(QStringLiteral("the page went while a stroke was painted"));
  // The committed stroke is drawn once its picture is rebuilt: the screen is looked at again on each tick
  // (the ticks also keep the loop from blocking while nothing else happens).
  const QRect area = inShot(window, overlay, crossed);
  std::optional<QString> unseen = QStringLiteral("the screen was never looked at");
  bool due = true;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { due = true; });
  tick.start(kLookIntervalMs);
  const auto seen = waitUntil(
      [&] {
        if (!std::exchange(due, false)) return false;
        unseen = shown(screenShotOf(window), area);
        return !unseen.has_value();
      },
      safety, QStringLiteral("the stroke shown on screen"));
  if (!seen) return std::unexpected(QStringLiteral("%1: %2").arg(seen.error(), unseen.value_or(QString())));
  return crossed;
}

// Where the strokes go on the photo as it is shown. The photo is zoomed in: its lower part may lie below the
// window, so heights count within what is shown.
struct StrokePlaces {
  int width = 0;
  QRect visible;
  int band = 4;  // the brush's radius on screen

  explicit StrokePlaces(const OgpImageFaceOverlay& preview, const OgpCloneStampOverlay& overlay)
      : width(overlay.width()),
        visible(overlay.visibleRegion().boundingRect()),
        band(std::max(4, static_cast<int>(preview.inputs().brushRadiusPx * overlay.width() /
                                          std::max(1.0, overlay.inputs().width)))) {}
  int x(int tenths) const { return width * tenths / 10; }
  int y(int tenths) const { return visible.top() + visible.height() * tenths / 10; }
};

QColor shotPixel(QWidget& window, const QImage& shot, const QWidget& widget, QPoint at) {
  return shot.pixelColor(inShot(window, widget, QRect(at, QSize(1, 1))).topLeft());
}

// The source set with an Alt-click on the first person's half, a stroke over the second person's; judged
// against a band of the same size higher up on that half, which the stroke left alone.
std::expected<QRect, QString> paintClone(QWidget& window, OgpProjectDetailPage& page, OgpCloneStampOverlay& stamp,
                                         std::chrono::milliseconds safety) {
  const StrokePlaces at(*page.preview(), stamp);
  const QPoint source(at.x(2), at.y(7));
  if (auto picked = dragAsUser(stamp, source, source, 0, Qt::AltModifier); !picked) return std::unexpected(picked.error());
  if (auto ready = waitBrushReady(stamp, safety); !ready) return std::unexpected(ready.error());
  const QPoint sourceSample(at.x(1), at.y(9));  // away from the source's marker
  return paintStroke(
      window, page, stamp, QPoint(at.x(6), at.y(7)), QPoint(at.x(8), at.y(7)), at.band, safety,
      [&](const QImage& after, const QRect& area) -> std::optional<QString> {
        const QColor sourceColour = shotPixel(window, after, stamp, sourceSample);
        const int painted = pixelsNear(after, area, sourceColour, kColourTolerance);
        const int control = pixelsNear(after, area.translated(0, -4 * area.height()), sourceColour, kColourTolerance);
        if ((painted - control) * kPaintedShare >= area.width() * area.height()) return std::nullopt;
        return QStringLiteral("the stroke shows the source's colour in %1 of the %2 pixels it crossed (%3 where it "
                              "did not pass)")
            .arg(painted)
            .arg(area.width() * area.height())
            .arg(control);
      });
}

// Down the line between the two people's halves, where a blur shows; judged against the same line higher up.
std::expected<QRect, QString> paintBlur(QWidget& window, OgpProjectDetailPage& page, OgpCloneStampOverlay& brush,
                                        std::chrono::milliseconds safety) {
  if (auto ready = waitBrushReady(brush, safety); !ready) return std::unexpected(ready.error());
  const StrokePlaces at(*page.preview(), brush);
  return paintStroke(
      window, page, brush, QPoint(at.x(5), at.y(6)), QPoint(at.x(5), at.y(9)), at.band, safety,
      [&](const QImage& after, const QRect& area) -> std::optional<QString> {
        const QColor left = shotPixel(window, after, brush, QPoint(at.x(2), at.y(8)));
        const QColor right = shotPixel(window, after, brush, QPoint(at.x(8), at.y(8)));
        const QRect untouched(area.left(), inShot(window, brush, QRect(0, at.y(1), 1, 1)).top(), area.width(),
                              area.height() / 3);
        const int mixed = mixedPixels(after, area, left, right);
        const int control = mixedPixels(after, untouched, left, right) * 3;
        if ((mixed - control) * kBlurredShare >= area.width() * area.height()) return std::nullopt;
        return QStringLiteral("the blur mixed %1 of the %2 pixels it crossed (%3 over as long a stretch of the "
                              "same line where it did not pass)")
            .arg(mixed)
            .arg(area.width() * area.height())
            .arg(control);
      });
}

}  // namespace

std::expected<OgpCloneStampOverlay*, QString> chooseRetouchTool(OgpProjectDetailPage& page, OgpRetouchTool tool,
                                                         std::chrono::milliseconds safety) {
  OgpRetouchToolButton* button = page.toolPanel()->buttonFor(tool);
  if (button == nullptr) return std::unexpected(QStringLiteral("the tool strip has no button for tool %1").arg(static_cast<int>(tool)));
  if (auto clicked = clickAsUserWhenFree(*button, safety); !clicked) return std::unexpected(clicked.error());
  QPointer<OgpProjectDetailPage> guarded = &page;
  const auto chosen = waitUntil(
      [&] {
        return guarded && guarded->controller()->retouchTool() == tool &&
               (tool == OgpRetouchTool::select || guarded->preview()->cloneStampOverlay()->isVisible());
      },
      safety, QStringLiteral("the brush of tool %1 over the photo").arg(static_cast<int>(tool)));
  if (!chosen) return std::unexpected(chosen.error());
  return page.preview()->cloneStampOverlay();
}

std::expected<OgpRetouchAreas, QString> paintRetouchStrokes(QWidget& window, OgpProjectDetailPage& page,
                                                           std::chrono::milliseconds safety, const OgpShoot& shoot) {
  OgpRetouchAreas areas;
  areas.photo = ogpGroupPhotoName(kRetouchedPhoto);
  if (auto shown = showStripPhoto(page, areas.photo, safety); !shown) return std::unexpected(shown.error());
  const auto stamp = chooseRetouchTool(page, OgpRetouchTool::cloneStamp, safety);
  if (!stamp) return std::unexpected(stamp.error());
  const auto cloned = paintClone(window, page, **stamp, safety);
  if (!cloned) return std::unexpected(QStringLiteral("clone stamp: %1").arg(cloned.error()));
  areas.clone = asFractions(**stamp, *cloned);
  shoot(QStringLiteral("ogp_clone_stamp"), window);
  if (auto options = checkBrushOptionsWithEdits(window, safety, shoot); !options) return std::unexpected(options.error());

  const auto brush = chooseRetouchTool(page, OgpRetouchTool::blur, safety);
  if (!brush) return std::unexpected(brush.error());
  const auto blurred = paintBlur(window, page, **brush, safety);
  if (!blurred) return std::unexpected(QStringLiteral("blur: %1").arg(blurred.error()));
  areas.blur = asFractions(**brush, *blurred);
  shoot(QStringLiteral("ogp_blur"), window);

  if (auto back = chooseRetouchTool(page, OgpRetouchTool::select, safety); !back) return std::unexpected(back.error());
  return areas;
}
