#include "ogp_real_photo_shots.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

#include "event_loop_wait.h"
#include "ogp_detail_shots.h"
#include "ogp_flyout_shots.h"
#include "ogp_real_group_burst.h"
#include "ogp_replaced_face_look.h"
#include "ogp_result_shots.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/tools/ogp_face_flyout_values.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/project_card/project_list_pane.h"
#include "screen_shot.h"
#include "shown_widgets.h"
#include "still_screen.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

// The preview's background is black; a photo pixel is anything brighter in some channel.
constexpr int kBackgroundLevel = 24;
// How far the drawn shape may stray from the photo's own, and the drawn edge from the preview's edge.
constexpr double kAspectTolerance = 0.02;
constexpr int kFitTolerance = 3;
constexpr char16_t kDeclineHighlight[] = u"暂不";

bool isPhotoPixel(QRgb pixel) {
  return qRed(pixel) > kBackgroundLevel || qGreen(pixel) > kBackgroundLevel || qBlue(pixel) > kBackgroundLevel;
}

// The bounding box of the photo's pixels inside `area` of the shot.
QRect drawnPhoto(const QImage& shot, const QRect& area) {
  const QRect clipped = area.intersected(shot.rect());
  int left = clipped.right() + 1, right = clipped.left() - 1, top = clipped.bottom() + 1, bottom = clipped.top() - 1;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      if (!isPhotoPixel(line[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QString describeRect(const QRect& r) {
  return QStringLiteral("%1 × %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The photo drawn whole at its own shape and fitted: as wide or as tall as the preview, centred on the other
// axis.
std::optional<QString> misdrawn(const QRect& drawn, const QRect& viewport, QSize photo) {
  if (drawn.isEmpty()) return QStringLiteral("nothing of the photo is drawn");
  const double shape = double(drawn.width()) / drawn.height();
  const double own = double(photo.width()) / photo.height();
  if (std::abs(shape / own - 1) > kAspectTolerance)
    return QStringLiteral("drawn %1 (shape %2) for a photo of %3 × %4 (shape %5)")
        .arg(describeRect(drawn)).arg(shape).arg(photo.width()).arg(photo.height()).arg(own);
  const bool fullWidth = std::abs(drawn.width() - viewport.width()) <= kFitTolerance;
  const bool fullHeight = std::abs(drawn.height() - viewport.height()) <= kFitTolerance;
  const QPoint offCentre = drawn.center() - viewport.center();
  if (!(fullWidth || fullHeight) || std::abs(offCentre.x()) > kFitTolerance || std::abs(offCentre.y()) > kFitTolerance)
    return QStringLiteral("drawn %1 in a preview of %2: not fitted").arg(describeRect(drawn), describeRect(viewport));
  return std::nullopt;
}

// The drawn picture is the photo's own: the mean difference of its samples from the photo's, scaled to the
// drawn size, stays small (the face boxes' thin lines add little). The picture of another photo stretched into
// this one's frame differs by far more.
std::optional<QString> notThePhoto(const QImage& shot, const QRect& drawn, const QString& path) {
  constexpr double kMaxMeanDifference = 20;
  QImageReader reader(path);
  reader.setScaledSize(drawn.size());
  const QImage own = reader.read().convertToFormat(QImage::Format_RGB32);
  if (own.isNull()) return QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
  const QImage seen = shot.copy(drawn).convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < seen.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(own.constScanLine(y));
    for (int x = 0; x < seen.width(); ++x) {
      sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) + std::abs(qBlue(a[x]) - qBlue(b[x]));
    }
  }
  const double mean = sum / (3.0 * seen.width() * seen.height());
  if (mean <= kMaxMeanDifference) return std::nullopt;
  return QStringLiteral("the drawn picture differs from the photo by %1 a sample on average").arg(mean);
}

// A face of the photo (its pixels) where the drawn photo shows it (the shot's pixels).
QRectF onScreen(const QRectF& face, const QRect& drawn, QSize photo) {
  const double sx = double(drawn.width()) / photo.width();
  const double sy = double(drawn.height()) / photo.height();
  return {drawn.x() + face.x() * sx, drawn.y() + face.y() * sy, face.width() * sx, face.height() * sy};
}

// A box lies on the face: its centre inside the face, its size near the face's.
bool boxOnFace(const QRect& box, const QRectF& face) {
  constexpr double kSizeRatio = 2.0;
  return face.contains(box.center()) && box.width() * kSizeRatio > face.width() && box.width() < face.width() * kSizeRatio;
}

// Every face the photo shows whole has a box on it, except perhaps one (the cameraman's, seen from the side).
// Boxes elsewhere are not judged here.
std::optional<QString> facesWithoutBoxes(const std::vector<QRect>& boxes, const std::vector<QRectF>& faces) {
  std::size_t boxed = 0;
  QStringList missing;
  for (const QRectF& face : faces) {
    if (std::ranges::any_of(boxes, [&](const QRect& box) { return boxOnFace(box, face); })) {
      ++boxed;
    } else {
      missing << describeRect(face.toRect());
    }
  }
  if (boxed == 0 || boxed + 1 < faces.size()) {
    QStringList drawn;
    for (const QRect& box : boxes) drawn << describeRect(box);
    return QStringLiteral("no box on the faces %1; the boxes: %2").arg(missing.join(QStringLiteral(", ")),
                                                                      drawn.join(QStringLiteral(", ")));
  }
  return std::nullopt;
}

std::vector<QRect> faceBoxes(QWidget& window, const OgpImageFaceOverlay& preview) {
  std::vector<QRect> boxes;
  for (const OgpFaceContextMenuTarget* target : preview.faceTargets()) boxes.push_back(frameInShot(window, *target));
  return boxes;
}

// The photo chosen with the mouse, shown once its size is known and the screen is still; then what is drawn.
std::expected<void, QString> checkShownPhoto(QWidget& window, OgpProjectDetailPage& page, const OgpRealGroupShot& shot,
                                             std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const QString name = QFileInfo(shot.path).fileName();
  if (auto shown = showStripPhoto(page, name, safety); !shown) return shown;
  if (auto still = waitForStillScreen(window, safety, name); !still) return still;
  const OgpImageFaceOverlay& preview = *page.preview();
  const QImage image = screenShotOf(window);
  const QRect viewport = frameInShot(window, *preview.viewport());
  const QRect drawn = drawnPhoto(image, viewport);
  shoot(QStringLiteral("ogp_real_") + QFileInfo(shot.path).completeBaseName(), window);
  const QString seen = QStringLiteral("%1 at %2").arg(name, preview.toolbar()->zoomLabel()->text());
  if (const auto wrong = misdrawn(drawn, viewport, shot.size)) return std::unexpected(seen + QStringLiteral(": ") + *wrong);
  if (const auto other = notThePhoto(image, drawn, shot.path)) return std::unexpected(seen + QStringLiteral(": ") + *other);
  std::vector<QRectF> faces;
  for (const QRectF& face : shot.faces) faces.push_back(onScreen(face, drawn, shot.size));
  if (const auto off = facesWithoutBoxes(faceBoxes(window, preview), faces)) return std::unexpected(seen + QStringLiteral(": ") + *off);
  return {};
}

// The target whose box lies on the shot's face `index`.
OgpFaceContextMenuTarget* faceTarget(QWidget& window, OgpProjectDetailPage& page, const OgpRealGroupShot& shot, int index) {
  const OgpImageFaceOverlay& preview = *page.preview();
  const QRect viewport = frameInShot(window, *preview.viewport());
  const QRect drawn = drawnPhoto(screenShotOf(window), viewport);
  const QRectF face = onScreen(shot.faces[static_cast<std::size_t>(index)], drawn, shot.size);
  for (OgpFaceContextMenuTarget* target : preview.faceTargets()) {
    if (face.contains(frameInShot(window, *target).center())) return target;
  }
  return nullptr;
}

// The face `index` about to be replaced, by its box, and the shot's other faces, where the screen shows them.
OgpReplacedFaceScene replacedFaceScene(QWidget& window, OgpProjectDetailPage& page, const OgpRealGroupShot& shot,
                                       const OgpFaceContextMenuTarget& target, int index) {
  const QRect drawn = drawnPhoto(screenShotOf(window), frameInShot(window, *page.preview()->viewport()));
  OgpReplacedFaceScene scene{frameInShot(window, target), {}};
  for (std::size_t i = 0; i < shot.faces.size(); ++i) {
    if (static_cast<int>(i) != index) scene.others.push_back(onScreen(shot.faces[i], drawn, shot.size));
  }
  return scene;
}

// The burst dropped on the tool's pane and made into a project, its import finished and the highlight question
// after it declined, so that the photos are free to click.
std::expected<OgpProjectDetailPage*, QString> importBurstAsProject(QWidget& window, const QString& burstFolder, int photos,
                                                                    std::chrono::milliseconds safety) {
  const auto pane = openProjectPane(window, kOgpPaneIndex, 1, safety);
  if (!pane) return std::unexpected(pane.error());
  if (auto created = createProjectFromDrop(**pane, burstFolder, safety); !created) return std::unexpected(created.error());
  const auto page = waitForImportedPage(window, photos, safety);
  if (!page) return std::unexpected(page.error());
  QAbstractButton* notNow = nullptr;
  const auto asked = waitUntil(
      [&] {
        notNow = shownButton(QString::fromUtf16(kDeclineHighlight));
        return notNow != nullptr && !clickRefusal(*notNow).has_value();
      },
      safety, QStringLiteral("the highlight question after the import"));
  if (!asked) return std::unexpected(asked.error());
  if (auto answered = clickAsUser(*notNow); !answered) return std::unexpected(answered.error());
  return *page;
}

}  // namespace

std::expected<void, QString> captureOgpRealPhotos(QWidget& window, const QString& folder, const QString& sourceDir,
                                                  std::chrono::milliseconds safety, const OgpShoot& shoot, int replaceMode) {
  const QString burstFolder = QDir(folder).filePath(QStringLiteral("真实合影"));
  const auto burst = writeOgpRealGroupBurst(burstFolder, ogpRealGroupPortraits(sourceDir));
  if (!burst) return std::unexpected(burst.error());
  const auto page = importBurstAsProject(window, burstFolder, static_cast<int>(burst->size()), safety);
  if (!page) return std::unexpected(page.error());
  for (const OgpRealGroupShot& shot : *burst) {
    if (auto checked = checkShownPhoto(window, **page, shot, safety, shoot); !checked) return checked;
  }
  const auto shaded = std::ranges::find_if(*burst, [](const OgpRealGroupShot& shot) { return shot.shadedFace >= 0; });
  if (auto shown = checkShownPhoto(window, **page, *shaded, safety, [](const QString&, QWidget&) {}); !shown) return shown;
  OgpFaceContextMenuTarget* target = faceTarget(window, **page, *shaded, shaded->shadedFace);
  if (target == nullptr) return std::unexpected(QStringLiteral("no face box lies on the face in shadow"));
  const OgpReplacedFaceScene scene = replacedFaceScene(window, **page, *shaded, *target, shaded->shadedFace);
  const QImage before = screenShotOf(window);
  const QString prefix = replaceMode == kOgpReplaceModeDirect ? QStringLiteral("ogp_real_direct_face") : QStringLiteral("ogp_real_face");
  if (auto replaced = replaceFaceByMouse(window, **page, *target, safety, shoot, prefix, replaceMode); !replaced) return replaced;
  // The edit's follow-up (the project list's recount) ends before the run closes the window.
  if (auto still = waitForStillScreen(window, safety, QStringLiteral("the page after the replacement")); !still) return still;
  if (const auto fault = ogpReplacedFaceFault(before, screenShotOf(window), scene)) return std::unexpected(*fault);
  return {};
}

std::expected<void, QString> captureOgpShutEyeBurst(QWidget& window, const QString& folder, const QString& sourceDir,
                                                    std::chrono::milliseconds safety, const OgpShoot& shoot,
                                                    OgpShutEyeMend mend) {
  const QString burstFolder = QDir(folder).filePath(QStringLiteral("连拍"));
  const auto burst = writeOgpShutEyeBurst(burstFolder, ogpRealGroupPortraits(sourceDir));
  if (!burst) return std::unexpected(burst.error());
  const auto page = importBurstAsProject(window, burstFolder, static_cast<int>(burst->size()), safety);
  if (!page) return std::unexpected(page.error());
  const OgpRealGroupShot& shut = burst->front();
  if (auto shown = checkShownPhoto(window, **page, shut, safety, shoot); !shown) return shown;
  OgpFaceContextMenuTarget* target = faceTarget(window, **page, shut, shut.shutFace);
  if (target == nullptr) return std::unexpected(QStringLiteral("no face box lies on the face with shut eyes"));
  const OgpReplacedFaceScene scene = replacedFaceScene(window, **page, shut, *target, shut.shutFace);
  const QImage before = screenShotOf(window);
  if (mend == OgpShutEyeMend::byMouse) {
    // Her other shots are her donors: a flyout without them ("暂无该人脸的其他照片") stops the run here.
    if (auto replaced = replaceFaceByMouse(window, **page, *target, safety, shoot, QStringLiteral("ogp_shut_eye_face"),
                                           kOgpReplaceModeSmart);
        !replaced)
      return replaced;
  } else {
    const auto run = runOneClick(window, **page, safety, shoot);
    if (!run) return std::unexpected(run.error());
    if (run->stopped) return std::unexpected(QStringLiteral("the one-click run mended nothing: ") + *run->stopped);
  }
  if (auto still = waitForStillScreen(window, safety, QStringLiteral("the page after the shut eyes were mended")); !still)
    return still;
  const QImage after = screenShotOf(window);
  if (mend == OgpShutEyeMend::byOneClick) shoot(QStringLiteral("ogp_shut_eye_one_click"), window);
  if (const auto same = ogpReplacedFaceUnchanged(before, after, scene)) return std::unexpected(*same);
  // The one-click run's smart replacement goes through the live-portrait models, of which these machines have
  // only the stand-in, whose picture is nobody's face: its light is not judged, only that her face changed and
  // nobody else's did.
  const auto fault = mend == OgpShutEyeMend::byMouse ? ogpReplacedFaceFault(before, after, scene)
                                                     : ogpOtherFacesChanged(before, after, scene);
  if (fault) return std::unexpected(*fault);
  return {};
}
