#include "ogp_flyout_shots.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

#include "event_loop_wait.h"
#include "ogp_detail_shots.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_face_flyout_values.h"
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"
#include "optimal_group_photo/tools/ogp_replace_settings_panel.h"
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "screen_shot.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

constexpr char16_t kFlyoutTitle[] = u"选择表情进行替换";
// The donor's face differs from the replaced one over much of its box, not just along an edge.
constexpr int kReplacedShare = 10;
// More than the flyout's controls before the donor faces.
constexpr int kMaxTabPresses = 40;

OgpFaceFlyout* openFlyout(OgpProjectDetailPage& page) {
  return qobject_cast<OgpFaceFlyout*>(page.flyouts().openPanel());
}

// Every donor photo decoded and faded in: the fade starts when the decode lands, so a shot taken then
// shows empty squares.
bool tilesDecoded(const OgpFaceFlyout& flyout) {
  return std::ranges::all_of(flyout.donorTiles(), [](const OgpReplacementFacePickTile* tile) {
    const auto* avatar = tile->findChild<FaceBoxAvatarWidget*>();
    return avatar != nullptr && !avatar->isDecoding() && !avatar->showsPlaceholder() && photosFadedIn(*avatar);
  });
}

QLabel* flyoutTitle(OgpFaceFlyout& flyout) {
  for (QLabel* label : flyout.findChildren<QLabel*>()) {
    if (label->isVisible() && label->text() == QString::fromUtf16(kFlyoutTitle)) return label;
  }
  return nullptr;
}

// What the user sees after a press inside the flyout: the same flyout, still shown.
std::expected<void, QString> stillOpen(OgpProjectDetailPage& page, const QPointer<OgpFaceFlyout>& flyout,
                                       const QString& after) {
  if (flyout && openFlyout(page) == flyout.data() && flyout->isVisible()) return {};
  return std::unexpected(QStringLiteral("the flyout closed after a press on %1").arg(after));
}

// A click on the replace mode's half of the switch (kOgpReplaceModeSmart or kOgpReplaceModeDirect); the flyout
// stays.
std::expected<void, QString> chooseReplaceMode(OgpProjectDetailPage& page, const QPointer<OgpFaceFlyout>& flyout, int mode) {
  OgpFlyoutPillBar* modes = flyout->replaceSettings()->modeBar();
  const QString name = mode == kOgpReplaceModeDirect ? QStringLiteral("直接替换") : QStringLiteral("智能替换");
  if (auto pressed = clickAsUser(*modes, modes->segmentRect(mode).center()); !pressed) return pressed;
  if (auto open = stillOpen(page, flyout, name); !open) return open;
  if (modes->selected() != mode)
    return std::unexpected(QStringLiteral("a click on %1 left the switch on %2").arg(name).arg(modes->selected()));
  return {};
}

// Presses on parts that take no click of their own, then the switch to direct replacement; the flyout stays.
std::expected<void, QString> pressInsideFlyout(OgpProjectDetailPage& page, const QPointer<OgpFaceFlyout>& flyout) {
  QLabel* title = flyoutTitle(*flyout);
  if (title == nullptr) return std::unexpected(QStringLiteral("the flyout shows no title"));
  if (auto pressed = clickAsUser(*title); !pressed) return pressed;
  if (auto open = stillOpen(page, flyout, QStringLiteral("its title")); !open) return open;
  QPushButton* confirm = flyout->confirmButton();
  QWidget* header = confirm->parentWidget();
  const QPoint gap(confirm->geometry().left() - 4, confirm->geometry().center().y());
  if (auto pressed = clickAsUser(*header, gap); !pressed) return pressed;
  if (auto open = stillOpen(page, flyout, QStringLiteral("its header's empty space")); !open) return open;
  return chooseReplaceMode(page, flyout, kOgpReplaceModeDirect);
}

// Without the mouse: Tab walks to a donor face, which shows the focus ring, and Space picks it.
std::expected<void, QString> pickDonorWithKeys(OgpFaceFlyout& flyout) {
  const auto focused = [&flyout]() -> OgpReplacementFacePickTile* {
    for (OgpReplacementFacePickTile* tile : flyout.donorTiles()) {
      if (tile->hasFocus()) return tile;
    }
    return nullptr;
  };
  for (int presses = 0; presses < kMaxTabPresses && focused() == nullptr; ++presses) pressKeyAsUser(flyout, Qt::Key_Tab);
  OgpReplacementFacePickTile* tile = focused();
  if (tile == nullptr) return std::unexpected(QStringLiteral("Tab never reached a donor face"));
  if (!tile->showsFocusRing()) return std::unexpected(QStringLiteral("the focused donor face shows no focus ring"));
  pressKeyAsUser(flyout, Qt::Key_Space);
  if (!flyout.canConfirm() || tile->borderColor() != std::optional(OgpReplacementFacePickTile::kSelectedBorder))
    return std::unexpected(QStringLiteral("Space on the focused donor face chose nothing"));
  return {};
}

// The face counted as replaced, and its box in the preview drawn anew: the highlight marks it "已换".
std::expected<void, QString> waitReplacedOnScreen(QWidget& window, OgpProjectDetailPage& page, const QRect& frame,
                                                  const QImage& before,
                                                  const QString& countBefore, std::chrono::milliseconds safety) {
  QLabel* count = page.preview()->toolbar()->replacedCountLabel();
  const auto shown = waitUntil(
      [&] {
        return openFlyout(page) == nullptr && count->text() != countBefore &&
               !page.preview()->photoLayer()->image().isNull() && photosFadedIn(*page.preview());
      },
      safety, QStringLiteral("the replaced face shown and counted after 确定"));
  if (!shown) return shown;
  // The count comes first; the new preview follows once it has decoded.
  const auto boxChanged = [&] { return changedPixels(before, screenShotOf(window), frame); };
  const auto redrawn = waitUntil([&] { return boxChanged() * kReplacedShare >= frame.width() * frame.height(); },
                                 safety, QStringLiteral("the replaced face's box drawn anew"));
  if (!redrawn)
    return std::unexpected(QStringLiteral("the replaced face's box changed in %1 pixels only").arg(boxChanged()));
  return {};
}

// A click on the face's target, then its flyout shown with its donor photos decoded.
std::expected<QPointer<OgpFaceFlyout>, QString> openFlyoutOn(OgpProjectDetailPage& page, OgpFaceContextMenuTarget& target,
                                                             std::chrono::milliseconds safety) {
  if (auto tapped = clickAsUserWhenFree(target, safety); !tapped) return std::unexpected(tapped.error());
  const auto opened = waitUntil(
      [&] {
        const OgpFaceFlyout* flyout = openFlyout(page);
        return flyout != nullptr && flyout->isVisible() && !flyout->donorTiles().empty() && tilesDecoded(*flyout);
      },
      safety, QStringLiteral("the face's flyout with its donor photos after a click on the face"));
  if (!opened) return std::unexpected(opened.error());
  return QPointer<OgpFaceFlyout>(openFlyout(page));
}

// A click on the first donor face, which leaves the flyout open and 确定 enabled, and one on 确定; then the
// replaced face shown over `frame` (in the shots' pixels) and counted.
std::expected<void, QString> confirmFirstDonor(QWidget& window, OgpProjectDetailPage& page,
                                               const QPointer<OgpFaceFlyout>& flyout, const QRect& frame,
                                               const QImage& before, const QString& countBefore,
                                               std::chrono::milliseconds safety) {
  OgpReplacementFacePickTile* donor = flyout->donorTiles().front();
  if (auto chosen = clickAsUser(*donor); !chosen) return chosen;
  if (auto open = stillOpen(page, flyout, QStringLiteral("a donor face")); !open) return open;
  if (!flyout->canConfirm() || !flyout->confirmButton()->isEnabled())
    return std::unexpected(QStringLiteral("a click on a donor face left 确定 disabled"));
  if (page.preview()->toolbar()->replacedCountLabel()->text() != countBefore)
    return std::unexpected(QStringLiteral("the count changed before 确定"));
  if (auto confirmed = clickAsUser(*flyout->confirmButton()); !confirmed) return confirmed;
  return waitReplacedOnScreen(window, page, frame, before, countBefore, safety);
}

}  // namespace

std::expected<void, QString> replaceFaceThroughFlyout(QWidget& window, OgpProjectDetailPage& page,
                                                      std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // A face without defect, so that the closed eyes stay for the one-click run to mend.
  const std::vector<OgpFaceModel>& faces = *page.preview()->inputs().faces;
  const std::vector<OgpFaceContextMenuTarget*>& targets = page.preview()->faceTargets();
  const auto clean = std::ranges::find_if(faces, [](const OgpFaceModel& face) { return !ogpPrimaryFaceMarkIssue(face); });
  if (clean == faces.end() || faces.size() != targets.size())
    return std::unexpected(QStringLiteral("the current photo shows no face without defect to tap"));
  OgpFaceContextMenuTarget* target = targets[static_cast<std::size_t>(clean - faces.begin())];
  const QRect frame = frameInShot(window, *target);
  const QImage before = screenShotOf(window);
  const QString countBefore = page.preview()->toolbar()->replacedCountLabel()->text();
  const auto flyout = openFlyoutOn(page, *target, safety);
  if (!flyout) return std::unexpected(flyout.error());
  shoot(QStringLiteral("ogp_face_flyout"), window);
  if (auto picked = pickDonorWithKeys(**flyout); !picked) return picked;
  shoot(QStringLiteral("ogp_face_flyout_keys"), window);
  if (auto pressed = pressInsideFlyout(page, *flyout); !pressed) return pressed;
  if (auto replaced = confirmFirstDonor(window, page, *flyout, frame, before, countBefore, safety); !replaced)
    return replaced;
  shoot(QStringLiteral("ogp_face_replaced"), window);
  return {};
}

std::expected<void, QString> replaceFaceByMouse(QWidget& window, OgpProjectDetailPage& page,
                                                OgpFaceContextMenuTarget& target, std::chrono::milliseconds safety,
                                                const OgpShoot& shoot, const QString& prefix, int replaceMode) {
  const QRect frame = frameInShot(window, target);
  const QImage before = screenShotOf(window);
  const QString countBefore = page.preview()->toolbar()->replacedCountLabel()->text();
  const auto flyout = openFlyoutOn(page, target, safety);
  if (!flyout) return std::unexpected(flyout.error());
  if (auto chosen = chooseReplaceMode(page, *flyout, replaceMode); !chosen) return chosen;
  shoot(prefix + QStringLiteral("_flyout"), window);
  if (auto replaced = confirmFirstDonor(window, page, *flyout, frame, before, countBefore, safety); !replaced)
    return replaced;
  shoot(prefix + QStringLiteral("_replaced"), window);
  return {};
}
