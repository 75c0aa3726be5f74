#include "ogp_bake_shots.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "event_loop_wait.h"
#include "info_bar_seen.h"
#include "ogp_detail_shots.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_toolbar_button.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_button.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"
#include "page/component/common/info_bar.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

constexpr int kBakedPhoto = 2;
constexpr char16_t kBake[] = u"烘焙";
constexpr char16_t kBaked[] = u"已烘焙为新的工作底图";
constexpr char16_t kBakeFailed[] = u"烘焙失败";
// A face's red spot after a lossless bake stays this near pure red (4:2:0 made it about (120, 58, 57)).
constexpr int kRedTolerance = 40;
// A user who looks at the photo every few seconds once a bake is over finds its word at a glance: it stays
// this long after it is first seen. How often the run looks.
constexpr std::chrono::milliseconds kGlanceGap{4000};
constexpr std::chrono::milliseconds kLookEvery{100};

QString faceCountText(int persons) { return QStringLiteral("共%1人，").arg(persons); }

// Every pure red pixel of the photo's own file (its faces' spots, edges included) still near red on the
// baked base: a 4:2:0 encode bleeds the band's colour into a spot's edge.
std::optional<QString> spotsNotRed(const QString& photoPath, const QString& bakedPath) {
  const QImage photo = QImage(photoPath).convertToFormat(QImage::Format_RGB32);
  const QImage baked = QImage(bakedPath).convertToFormat(QImage::Format_RGB32);
  if (photo.isNull() || baked.size() != photo.size())
    return QStringLiteral("the baked base %1 does not open at the photo's size").arg(bakedPath);
  int spotPixels = 0;
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      if (photo.pixel(x, y) != qRgb(255, 0, 0)) continue;
      ++spotPixels;
      const QColor seen = baked.pixelColor(x, y);
      if (seen.red() < 255 - kRedTolerance || seen.green() > kRedTolerance || seen.blue() > kRedTolerance)
        return QStringLiteral("the spot's pixel (%1, %2) of the baked base is (%3, %4, %5), no longer red")
            .arg(x)
            .arg(y)
            .arg(seen.red())
            .arg(seen.green())
            .arg(seen.blue());
    }
  }
  if (spotPixels == 0) return QStringLiteral("the photo %1 has no red spot to compare").arg(photoPath);
  return std::nullopt;
}

// A press at `from`, moves in steps and a release at `to`, in the widget's coordinates, delivered to its
// window at the pointer as a user's drag is.
std::expected<void, QString> dragAsUser(QWidget& widget, QPoint from, QPoint to) {
  constexpr int kSteps = 12;
  if (auto refused = clickRefusal(widget, from)) return std::unexpected(*refused);
  QWindow* window = widget.window()->windowHandle();
  auto inWindow = [&](QPoint at) { return window->mapFromGlobal(widget.mapToGlobal(at)); };
  QTest::mouseMove(window, inWindow(from));
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
  for (int step = 1; step <= kSteps; ++step) QTest::mouseMove(window, inWindow(from + (to - from) * step / kSteps));
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
  return {};
}

// The blur tool chosen on the strip and one stroke dragged across the photo below its faces, well away
// from them: the bake then re-encodes the whole photo with the stroke drawn in.
std::expected<void, QString> blurBelowTheFaces(OgpProjectDetailPage& page, std::chrono::milliseconds safety) {
  OgpRetouchToolButton* blur = page.toolPanel()->buttonFor(OgpRetouchTool::blur);
  if (blur == nullptr) return std::unexpected(QStringLiteral("the tool strip has no blur tool"));
  if (auto chosen = clickAsUserWhenFree(*blur, safety); !chosen) return chosen;
  QPointer<OgpProjectDetailPage> guarded = &page;
  const auto ready = waitUntil(
      [&] {
        return guarded && guarded->controller()->retouchTool() == OgpRetouchTool::blur &&
               guarded->preview()->cloneStampOverlay()->isVisible();
      },
      safety, QStringLiteral("the blur tool ready on the photo"));
  if (!ready) return ready;
  const std::int64_t id = page.controller()->selectedImage()->id;
  OgpCloneStampOverlay& overlay = *page.preview()->cloneStampOverlay();
  const QWidget& face = *page.preview()->faceTargets().front();
  const QPoint below = overlay.mapFromGlobal(face.mapToGlobal(face.rect().bottomLeft())) + QPoint(0, 2 * face.height());
  if (auto dragged = dragAsUser(overlay, below, below + QPoint(face.width(), 0)); !dragged) return dragged;
  return waitUntil([&] { return guarded && !guarded->controller()->cloneStampStrokesFor(id).empty(); }, safety,
                   QStringLiteral("the blur stroke kept on the photo"));
}

}  // namespace

std::expected<void, QString> bakePhoto(QWidget& window, OgpProjectDetailPage& page,
                                              std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // A photo no face of which was replaced: the bake then re-encodes its spots without composing them anew.
  if (auto shown = showStripPhoto(page, ogpGroupPhotoName(kBakedPhoto), safety); !shown) return shown;
  const std::optional<OgpImageModel> photo = page.controller()->selectedImage();
  if (!photo) return std::unexpected(QStringLiteral("no photo is shown to bake"));
  const std::int64_t id = photo->id;
  const int persons = static_cast<int>(page.preview()->faceTargets().size());
  if (persons == 0) return std::unexpected(QStringLiteral("the photo to bake shows no face"));
  if (auto blurred = blurBelowTheFaces(page, safety); !blurred) return blurred;
  if (auto pressed = clickAsUserWhenFree(*page.preview()->toolbar()->bakeButton(), safety); !pressed)
    return std::unexpected(QStringLiteral("the bake button: %1").arg(pressed.error()));
  const auto asked = waitUntil([] { return shownButton(QString::fromUtf16(kBake)) != nullptr; }, safety,
                               QStringLiteral("the bake's confirmation"));
  if (!asked) return asked;
  if (auto confirmed = clickAsUserWhenFree(*shownButton(QString::fromUtf16(kBake)), safety); !confirmed)
    return confirmed;
  QPointer<OgpProjectDetailPage> guarded = &page;
  QElapsedTimer sinceSeen;  // from the first look that finds the word
  const auto wordSeen = [] {
    const InfoBar* word = shownInfoBar(QString::fromUtf16(kBaked));
    return word != nullptr && infoBarSeen(*word);
  };
  const auto baked = waitUntil(
      [&] {
        if (!guarded || guarded->controller()->isBaking()) return false;
        if (!wordSeen()) return false;
        if (!sinceSeen.isValid()) sinceSeen.start();
        const OgpImageFaceOverlay& preview = *guarded->preview();
        return preview.inputs().image.id == id && !preview.photoLayer()->image().isNull() &&
               std::ssize(preview.faceTargets()) == persons && photosFadedIn(preview) &&
               photosFadedIn(*guarded->strip());
      },
      safety, QStringLiteral("the word that the photo was baked, and the photo shown with its %1 faces").arg(persons),
      [&]() -> std::optional<QString> {
        if (!guarded) return QStringLiteral("the page went during the bake");
        if (shownInfoBar(QString::fromUtf16(kBakeFailed)) != nullptr) return QStringLiteral("the bake failed");
        if (guarded->controller()->isBaking() || !guarded->controller()->hasBakedImage(id)) return std::nullopt;
        const QString count = guarded->preview()->toolbar()->faceCountLabel()->text();
        if (count == faceCountText(0)) return QStringLiteral("the baked photo shows %1").arg(count);
        return std::nullopt;
      });
  if (!baked) return baked;
  QTimer looks;
  looks.start(kLookEvery);
  const auto stays = waitUntil(
      [&] { return sinceSeen.hasExpired(kGlanceGap.count()); }, kGlanceGap + safety,
      QStringLiteral("the word that the photo was baked seen for %1 ms").arg(kGlanceGap.count()),
      [&]() -> std::optional<QString> {
        if (wordSeen()) return std::nullopt;
        return QStringLiteral("the word that the photo was baked went %1 ms after it was first seen: a glance %2 ms "
                              "later misses it")
            .arg(sinceSeen.elapsed())
            .arg(kGlanceGap.count());
      });
  if (!stays) return stays;
  const QString count = page.preview()->toolbar()->faceCountLabel()->text();
  if (count != faceCountText(persons))
    return std::unexpected(QStringLiteral("the toolbar reads %1 after the bake, not %2").arg(count, faceCountText(persons)));
  if (auto faded = spotsNotRed(photo->path, page.controller()->workBasePathFor(*photo)))
    return std::unexpected(*faded);
  shoot(QStringLiteral("ogp_bake_done"), window);
  return {};
}
