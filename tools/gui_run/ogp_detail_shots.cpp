/*
 * Drives the project detail page as a user does and shoots it on the way. waitForImportedPage
 * yields the page that showStripPhoto and shootIssueHighlight then work on. shootIssueHighlight
 * answers the page's questions, moves to the photo with closed eyes through showStripPhoto,
 * switches the highlight on and returns the frames of a marked and an unmarked face. The waits run
 * the event loop, so their conditions reach the page through a guarded pointer or look it up anew,
 * and a step that fails ends the sequence with its error text.
 */
#include "ogp_detail_shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>

#include "event_loop_wait.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/toggle_switch.h"
#include "screen_shot.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// The page's question after an import, the eye check it may ask before highlighting, and its answer when the
// photo has no defect to mark.
constexpr char16_t kSwitchOn[] = u"开启";

// The highlight drawn to its end: its marks traced and labelled, or the hint that the photo has no defect.
bool highlightSettled(const OgpImageFaceOverlay& preview) {
  // With no face marked there are no labels to wait for, so only a visible hint counts as the end.
  // Until that hint exists the highlight is not settled.
  if (preview.issueHighlightFaceCount() == 0) return preview.noIssueHint() != nullptr && preview.noIssueHint()->isVisible();
  return preview.animator().labelProgress() >= 1.0;
}

// Waits for `done`, answering yes whenever the page asks to check the eyes first. The answer is clicked
// outside the wait, since a click runs the event loop itself.
std::expected<void, QString> answeringEyeCheck(const std::function<bool()>& done, std::chrono::milliseconds safety,
                                               const QString& what) {
  // Each round ends with `done`, with a question ready to be clicked, or with an error. After an
  // answer the wait begins again with the full `safety`, so one question asked may stretch the
  // total to about twice that time.
  for (;;) {
    QPointer<QAbstractButton> check;
    const auto waited = waitUntil(
        [&] {
          // `done` is asked first, so a question still on screen no longer matters once it holds.
          // The pointer is set anew at each look, and a null one after the wait means done.
          check = done() ? nullptr : shownButton(QString::fromUtf16(kOgpCheckEyes));
          // No button can mean either done or not asked yet, so `done` decides. A button that is
          // found must also accept a click before the wait ends.
          return check == nullptr ? done() : !clickRefusal(*check).has_value();
        },
        safety, what);
    if (!waited) return waited;
    if (!check) return {};
    if (auto answered = clickAsUser(*check); !answered) return answered;
  }
}

// Spells out what the wait for the highlight looks at, so that its error shows which part was
// still lacking.
QString highlightState(const OgpProjectDetailPage& page) {
  const OgpImageFaceOverlay& preview = *page.preview();
  return QStringLiteral("highlight %1, %2 faces marked, marks drawn to %3, hint %4")
      .arg(page.issueMarkHighlight() ? QStringLiteral("on") : QStringLiteral("off"))
      .arg(preview.issueHighlightFaceCount())
      .arg(preview.animator().labelProgress())
      .arg(preview.noIssueHint() != nullptr && preview.noIssueHint()->isVisible() ? QStringLiteral("shown")
                                                                                   : QStringLiteral("hidden"));
}

}  // namespace

std::expected<void, QString> showStripPhoto(OgpProjectDetailPage& page, const QString& name,
                                            std::chrono::milliseconds safety) {
  OgpPhotoStrip& strip = *page.strip();
  const std::vector<OgpStripTile>& tiles = strip.stripModel().tiles();
  const auto tile = std::ranges::find(tiles, name, [](const OgpStripTile& t) { return ogpStripFileName(t.photo.path); });
  if (tile == tiles.end()) return std::unexpected(QStringLiteral("the strip lists no %1").arg(name));
  // A tile's place in the list is its row in the model: the third tile is row 2.
  const QModelIndex index = strip.model()->index(static_cast<int>(tile - tiles.begin()), 0);
  // Scrolled first, because visualRect() is relative to the viewport: for a tile out of view it
  // would give a point that cannot be clicked.
  strip.scrollTo(index);
  const QPoint thumb = ogpStripTileGeometry(strip.visualRect(index), *tile).thumb.center();
  if (auto clicked = clickAsUserWhenFree(*strip.viewport(), safety, thumb); !clicked) return clicked;
  QPointer<OgpProjectDetailPage> guarded = &page;
  return waitUntil(
      [&] {
        if (!guarded) return false;
        const std::optional<OgpImageModel> selected = guarded->controller()->selectedImage();
        const OgpImageFaceOverlay& preview = *guarded->preview();
        // The selection alone is not enough for a shot. The preview must have taken the same path,
        // have its faces and an image, show the key it is set to and have finished fading in, or
        // the previous photo could still be seen.
        return selected && ogpStripFileName(selected->path) == name && preview.inputs().image.path == selected->path &&
               !preview.faceTargets().empty() && !preview.photoLayer()->image().isNull() &&
               preview.photoLayer()->shownKey() == preview.photoLayer()->key() && photosFadedIn(preview);
      },
      safety, QStringLiteral("%1 shown with its faces after a click on its thumbnail").arg(name));
}

namespace {

// Faces and targets are paired by index, so their numbers must agree before the loop reads both.
std::expected<OgpHighlightFrames, QString> highlightFrames(QWidget& window, const OgpImageFaceOverlay& preview) {
  const std::vector<OgpFaceModel>& faces = *preview.inputs().faces;
  const std::vector<OgpFaceContextMenuTarget*>& targets = preview.faceTargets();
  if (faces.size() != targets.size()) return std::unexpected(QStringLiteral("the faces and their targets differ in number"));
  std::optional<QRect> marked;
  std::optional<QRect> unmarked;
  // The condition picks which of the two optionals is assigned. A later face of the same kind
  // replaces an earlier one, so the photo is meant to have one of each: closed and open fill both,
  // while two closed leave `unmarked` empty and end in the error below.
  for (std::size_t i = 0; i < faces.size(); ++i) {
    (ogpPrimaryFaceMarkIssue(faces[i]) == OgpFaceMarkIssue::closedEye ? marked : unmarked) =
        frameInShot(window, *targets[i]);
  }
  if (!marked || !unmarked)
    return std::unexpected(QStringLiteral("the photo should show one face with closed eyes and one without"));
  return OgpHighlightFrames{*marked, *unmarked};
}

}  // namespace

// The window may hold hidden pages too, so the first visible one is taken, or null when there is
// none.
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
        // The import dialog still on screen means the page is not ready, whatever its controller
        // says.
        if (page == nullptr || page->controller() == nullptr || shownWidget<OgpImportProgressDialog>() != nullptr)
          return false;
        const OgpProjectDetailController& controller = *page->controller();
        // The number must match exactly: with 3 of 5 photos in the list the wait goes on.
        return page->body() == OgpProjectDetailPage::Body::photos && !controller.isLoading() &&
               std::ssize(controller.images()) == photos &&
               page->previewState() == OgpProjectDetailPage::PreviewState::pane;
      },
      safety, QStringLiteral("the new project's page with its %1 photos imported").arg(photos),
      [&]() -> std::optional<QString> {
        // A failed preview never reaches the pane state waited for, so it is reported with the
        // page's own message.
        OgpProjectDetailPage* page = shownOgpPage(window);
        if (page == nullptr || page->previewState() != OgpProjectDetailPage::PreviewState::failed) return std::nullopt;
        return QStringLiteral("the preview failed: %1").arg(page->previewMessage()->text());
      });
  if (!imported) return std::unexpected(imported.error());
  // Looked up again, since the wait holds no pointer to the page it found.
  return shownOgpPage(window);
}

// The order matters: the page's question comes first, then its word on the first photo, which must
// be closed before another photo is chosen. The highlight's shot comes last, once the marks are
// drawn.
std::expected<OgpHighlightFrames, QString> shootIssueHighlight(QWidget& window, OgpProjectDetailPage& page,
                                                              std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const auto asked = waitUntil([] { return shownButton(QString::fromUtf16(kSwitchOn)) != nullptr; }, safety,
                               QStringLiteral("the question to switch the defect highlight on"));
  if (!asked) return std::unexpected(asked.error());
  if (auto on = clickAsUserWhenFree(*shownButton(QString::fromUtf16(kSwitchOn)), safety); !on)
    return std::unexpected(on.error());
  // The page opens on the photo with the fewest defects, which has none here.
  const auto clean = answeringEyeCheck([] { return shownInfoBar(QString::fromUtf16(kOgpNoDefect)) != nullptr; }, safety,
                                       QStringLiteral("the page's word that its first photo has no defect"));
  if (!clean) return std::unexpected(clean.error());
  shoot(QStringLiteral("ogp_detail_no_defect"), window);
  // Closed through its own button, so that the highlight's shot shows no word left from the other photo.
  const InfoBar* bar = shownInfoBar(QString::fromUtf16(kOgpNoDefect));
  if (auto closed = clickAsUserWhenFree(*bar->closeButton(), safety); !closed) return std::unexpected(closed.error());
  const auto gone = waitUntil([] { return shownInfoBar(QString::fromUtf16(kOgpNoDefect)) == nullptr; }, safety,
                              QStringLiteral("the no-defect bar closing"));
  if (!gone) return std::unexpected(gone.error());
  if (auto shown = showStripPhoto(page, ogpGroupPhotoName(kOgpClosedEyePhoto), safety); !shown)
    return std::unexpected(shown.error());
  // Taken before the switch is clicked, so the same photo is shot on both sides of that click.
  shoot(QStringLiteral("ogp_detail_photo"), window);
  if (auto flipped = clickAsUserWhenFree(*page.preview()->toolbar()->highlightSwitch(), safety); !flipped)
    return std::unexpected(flipped.error());
  QPointer<OgpProjectDetailPage> guarded = &page;
  const auto on = answeringEyeCheck(
      [&] {
        // The count must be above zero because highlightSettled() also accepts the hint that there
        // is no defect, which would be wrong for this photo.
        return guarded && guarded->issueMarkHighlight() && guarded->preview()->issueHighlightFaceCount() > 0 &&
               highlightSettled(*guarded->preview());
      },
      safety, QStringLiteral("the defect highlight drawn on the photo's closed eyes"));
  if (!on) {
    // Tested before highlightState(), which reads the page and needs it alive.
    if (!guarded) return std::unexpected(QStringLiteral("the page went while the highlight was switched on"));
    return std::unexpected(QStringLiteral("%1 (%2)").arg(on.error(), highlightState(*guarded)));
  }
  // Measured once the marks are drawn and right before the shot, so that the frames fit the
  // picture they are returned for.
  const auto frames = highlightFrames(window, *page.preview());
  if (!frames) return std::unexpected(frames.error());
  shoot(QStringLiteral("ogp_detail_highlight"), window);
  return *frames;
}
