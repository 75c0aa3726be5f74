#include "ogp_detail_shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "event_loop_wait.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "shown_widgets.h"

namespace {

// The page's question after an import, the eye check it may ask before highlighting, and its answer when the
// photo has no defect to mark.
constexpr char16_t kSwitchOn[] = u"开启";
constexpr char16_t kCheckEyes[] = u"检测";
constexpr char16_t kNoDefect[] = u"该照片未检测到明显瑕疵";

OgpFaceFlyout* openFlyout(OgpProjectDetailPage& page) { return qobject_cast<OgpFaceFlyout*>(page.flyouts().openPanel()); }

// Every donor photo decoded and faded in: the fade starts when the decode lands, so a shot taken then
// shows empty squares.
bool tilesDecoded(const OgpFaceFlyout& flyout) {
  return std::ranges::all_of(flyout.donorTiles(), [](const OgpReplacementFacePickTile* tile) {
    const auto* avatar = tile->findChild<FaceBoxAvatarWidget*>();
    return avatar != nullptr && !avatar->isDecoding() && !avatar->showsPlaceholder() && photosFadedIn(*avatar);
  });
}

// The highlight drawn to its end: its marks traced and labelled, or the hint that the photo has no defect.
bool highlightSettled(const OgpImageFaceOverlay& preview) {
  if (preview.issueHighlightFaceCount() == 0) return preview.noIssueHint() != nullptr && preview.noIssueHint()->isVisible();
  return preview.animator().labelProgress() >= 1.0;
}

}  // namespace

OgpProjectDetailPage* shownOgpPage(QWidget& window) {
  for (auto* page : window.findChildren<OgpProjectDetailPage*>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

std::expected<OgpProjectDetailPage*, QString> waitForImportedPage(QWidget& window, int photos,
                                                                  std::chrono::milliseconds safety) {
  const auto imported = waitUntil(
      [&] {
        OgpProjectDetailPage* page = shownOgpPage(window);
        if (page == nullptr || page->controller() == nullptr || shownWidget<OgpImportProgressDialog>() != nullptr)
          return false;
        const OgpProjectDetailController& controller = *page->controller();
        return page->body() == OgpProjectDetailPage::Body::photos && !controller.isLoading() &&
               std::ssize(controller.images()) == photos &&
               page->previewState() == OgpProjectDetailPage::PreviewState::pane;
      },
      safety, QStringLiteral("the new project's page with its %1 photos imported").arg(photos),
      [&]() -> std::optional<QString> {
        OgpProjectDetailPage* page = shownOgpPage(window);
        if (page == nullptr || page->previewState() != OgpProjectDetailPage::PreviewState::failed) return std::nullopt;
        return QStringLiteral("the preview failed: %1").arg(page->previewMessage()->text());
      });
  if (!imported) return std::unexpected(imported.error());
  return shownOgpPage(window);
}

std::expected<void, QString> shootIssueHighlight(QWidget& window, OgpProjectDetailPage& page,
                                                 std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const auto asked = waitUntil([] { return shownButton(QString::fromUtf16(kSwitchOn)) != nullptr; }, safety,
                               QStringLiteral("the question to switch the defect highlight on"));
  if (!asked) return asked;
  shownButton(QString::fromUtf16(kSwitchOn))->click();
  QPointer<OgpProjectDetailPage> guarded = &page;
  const auto on = waitUntil(
      [&] {
        // Faces never measured are checked first, when the page asks for it.
        if (QAbstractButton* check = shownButton(QString::fromUtf16(kCheckEyes))) check->click();
        // The generated stand-in models find no defect on these faces: the page then says so instead.
        if (shownInfoBar(QString::fromUtf16(kNoDefect)) != nullptr) return true;
        return guarded && guarded->issueMarkHighlight() && highlightSettled(*guarded->preview());
      },
      safety, QStringLiteral("the defect highlight drawn, or the page's word that the photo has no defect"));
  if (!on) {
    if (!guarded) return std::unexpected(QStringLiteral("the page went while the highlight was switched on"));
    const OgpImageFaceOverlay& preview = *guarded->preview();
    return std::unexpected(QStringLiteral("%1 (highlight %2, %3 faces marked, marks drawn to %4, hint %5)")
                               .arg(on.error())
                               .arg(guarded->issueMarkHighlight() ? QStringLiteral("on") : QStringLiteral("off"))
                               .arg(preview.issueHighlightFaceCount())
                               .arg(preview.animator().labelProgress())
                               .arg(preview.noIssueHint() != nullptr && preview.noIssueHint()->isVisible()
                                        ? QStringLiteral("shown")
                                        : QStringLiteral("hidden")));
  }
  shoot(QStringLiteral("ogp_detail_highlight"), window);
  return {};
}

std::expected<void, QString> replaceFaceThroughFlyout(QWidget& window, OgpProjectDetailPage& page,
                                                      std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const std::vector<OgpFaceContextMenuTarget*>& targets = page.preview()->faceTargets();
  if (targets.empty()) return std::unexpected(QStringLiteral("the current photo shows no face to tap"));
  OgpFaceContextMenuTarget* target = targets.front();
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  const auto opened = waitUntil(
      [&] {
        const OgpFaceFlyout* flyout = openFlyout(page);
        return flyout != nullptr && flyout->isVisible() && !flyout->donorTiles().empty() && tilesDecoded(*flyout);
      },
      safety, QStringLiteral("the face's flyout with its donor photos"));
  if (!opened) return opened;
  shoot(QStringLiteral("ogp_face_flyout"), window);
  OgpFaceFlyout* flyout = openFlyout(page);
  OgpReplacementFacePickTile* donor = flyout->donorTiles().front();
  QTest::mouseClick(donor, Qt::LeftButton, {}, donor->rect().center());
  if (!flyout->canConfirm()) return std::unexpected(QStringLiteral("choosing a donor left the flyout without a choice"));
  const int editedBefore = page.controller()->editedImageCount();
  flyout->confirmButton()->click();
  return waitUntil(
      [&] { return openFlyout(page) == nullptr && page.controller()->editedImageCount() > editedBefore; }, safety,
      QStringLiteral("the face replaced and the flyout closed"));
}
