/*
 * Builds one wide JPEG from four single portraits, makes a project of it through a drop on the
 * pane, and drags a body slider until the page's info bar names the persons it skips.
 * PrGroupBodyNoticeRun carries the run: openPortraitPanel fills `_route` and `_panel`, and
 * dragWaistSlider relies on both, so that order is fixed. Steps hand their failure back as text,
 * and the first one ends the run. Waits are bounded by the same `_safety` value.
 */
#include "pr_group_body_notice_shots.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <array>

#include "event_loop_wait.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_panel_section.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "pr_page_readers.h"
#include "still_screen.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

using Shoot = std::function<void(const QString& name, QWidget& window)>;

// Each portrait 1024 pixels high, 880 pixels right of the one before, on a grey-blue ground: the torsos of
// the cameraman (first) and the astronaut (third) are found, the opencv-doc portraits (second and fourth) end
// at the shoulders.
constexpr int kPanelHeight = 1024;
constexpr int kPanelStep = 880;
const QColor kGround(90, 110, 130);
// The bar's whole text is compared with this, so the wording must match exactly. The numbers 2 and
// 4 are places counted from the left, which are indexes 1 and 3 of `sources` in writeGroupPhoto;
// reordering the portraits there changes the expected text.
const QString kNotice = QStringLiteral("从左数第 2、4 人未识别到完整的肩部和胯部，身体塑形对其不生效");
constexpr int kDragPx = 60;

// Returns the folder that holds the photo, not the photo's own path, because the folder is what
// gets dropped on the pane.
std::expected<QString, QString> writeGroupPhoto(const QString& folder, const QString& sourceDir) {
  const QString skimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  const QString doc = QDir(sourceDir).filePath(QStringLiteral(".deps/photos/"));
  const std::array<QString, 4> sources{skimage + QStringLiteral("camera.png"), doc + QStringLiteral("227943776_1.jpg"),
                                       skimage + QStringLiteral("astronaut.png"), doc + QStringLiteral("230501201_1.jpg")};
  std::array<QImage, 4> panels;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const QImage read(sources[i]);
    if (read.isNull()) return std::unexpected(QStringLiteral("cannot read %1").arg(sources[i]));
    // Scaling to a common height keeps each portrait's proportions, so the widths differ from
    // panel to panel.
    panels[i] = read.convertToFormat(QImage::Format_RGB32).scaledToHeight(kPanelHeight, Qt::SmoothTransformation);
  }
  // Three steps and the full width of the last panel: with a last panel 700 pixels wide, 3 * 880 +
  // 700 = 3340.
  QImage group(3 * kPanelStep + panels.back().width(), kPanelHeight, QImage::Format_RGB32);
  group.fill(kGround);
  QPainter painter(&group);
  // Later panels are painted over earlier ones. A panel 1024 pixels wide loses its right 144
  // pixels to its neighbour, while one narrower than 880 leaves a strip of the ground colour.
  for (std::size_t i = 0; i < panels.size(); ++i) painter.drawImage(static_cast<int>(i) * kPanelStep, 0, panels[i]);
  painter.end();
  const QString photos = QDir(folder).filePath(QStringLiteral("合影"));
  if (!QDir().mkpath(photos)) return std::unexpected(QStringLiteral("cannot create %1").arg(photos));
  const QString path = QDir(photos).filePath(QStringLiteral("四人合影.jpg"));
  if (!group.save(path, "JPEG", 92)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  return photos;
}

// The info bars the window shows now, faded in and not yet closing, by their texts.
QStringList shownBars(QWidget& window) {
  QStringList texts;
  for (InfoBarEntry* entry : window.findChildren<InfoBarEntry*>()) {
    const auto* bar = qobject_cast<InfoBar*>(entry->bar());
    // A bar that is fading out can still be a visible widget, so visibility alone would count
    // notices that are already leaving.
    if (bar != nullptr && bar->isVisible() && !entry->isBarHidden() && !entry->isClosing()) texts << bar->content();
  }
  return texts;
}

// One run over one window. It keeps references to the window and to the caller's `shoot`, so it
// must not outlive the call that made it.
class PrGroupBodyNoticeRun {
 public:
  PrGroupBodyNoticeRun(QWidget& window, std::chrono::milliseconds safety, const Shoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder, const QString& sourceDir) {
    const auto photos = writeGroupPhoto(folder, sourceDir);
    if (!photos) return std::unexpected(photos.error());
    const auto created = createProjectFromPaneDrop(_window, kPrPaneIndex, *photos, _safety, QStringLiteral("pr_group"), _shoot);
    if (!created) return created;
    if (auto opened = openPortraitPanel(); !opened) return opened;
    return dragWaistSlider();
  }

 private:
  std::expected<void, QString> openPortraitPanel() {
    const auto imported = waitUntil(
        [&] {
          // Looked up again on each try, since the page may not exist yet when the wait begins.
          // Once the wait succeeds, `_route` is non-null and the later steps use it unchecked.
          _route = shownPrRoute(_window);
          return _route != nullptr && std::ssize(_route->state().photos()) == 1 && _route->state().xmpLoaded() &&
                 prCurrentPreviewDrawn(*_route);
        },
        _safety, QStringLiteral("the new project's page with the group photo imported and shown"));
    if (!imported) return imported;
    PrAdjustSideToolbar& toolbar = *_route->page()->sideToolbar();
    if (auto clicked = clickAsUser(toolbar, toolbar.buttonRect(1).center()); !clicked) return clicked;
    // The cast gives null while no panel or one of another type is shown, so the wait ends only
    // with `_panel` set to the portrait panel.
    return waitUntil([&] { return (_panel = qobject_cast<PrAdjustView*>(_route->page()->shownPanel())) != nullptr; }, _safety,
                     QStringLiteral("the portrait panel"));
  }

  std::expected<void, QString> dragWaistSlider() {
    // 瘦腰 sits in the 全身美型 section, closed until its title is clicked.
    PrSectionHeader& header = *_panel->sectionHeader(QStringLiteral("body"));
    const QPoint title(60, header.height() / 2);
    // The title has to be in view before the click, and the slider below can be reached only after
    // its section has opened.
    if (auto reached = scrollPanelToClickable(*_panel, header, title); !reached) return reached;
    if (auto opened = clickAsUser(header, title); !opened) return opened;
    auto* slider = _panel->findChild<CustomSlider*>(QStringLiteral("waistSlimming"));
    if (slider == nullptr) return std::unexpected(QStringLiteral("the portrait panel shows no 瘦腰 slider"));
    CustomSliderTrackArea& track = *slider->trackArea();
    // A function rather than a stored point, so that the thumb's place is read afresh for each
    // use. The result is the thumb's centre in the track's own coordinates.
    const auto thumb = [&] {
      return QPoint(static_cast<int>(track.thumbLeft()) + CustomSliderTrackArea::kThumbSize / 2, CustomSliderTrackArea::kHeight / 2);
    };
    if (auto reached = scrollPanelToClickable(*_panel, track, thumb()); !reached) return reached;
    // The drag aims at a point on the screen; a panel still moving could carry the thumb away from
    // under the pointer.
    if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the 瘦腰 slider scrolled into view")); !still)
      return std::unexpected(still.error());
    // Matches on a part of the text, so a body notice with other numbers also stops the run here.
    // Without this check, a bar already present could pass for the effect of the drag.
    if (!shownBars(_window).filter(QStringLiteral("身体塑形")).isEmpty())
      return std::unexpected(QStringLiteral("the body notice shows before any body slider moved"));
    // Both points are worked out before the drag starts, so the end lies 60 pixels right of where
    // the thumb stood at first.
    if (auto dragged = dragAsUser(track, thumb(), thumb() + QPoint(kDragPx, 0), 6); !dragged) return dragged;
    // Waiting for the value first keeps two failures apart: a drag that did not move the slider,
    // and a moved slider that brought no notice.
    const auto slimmed = waitUntil([&] { return _route->state().adjustState()->waistSlimming > 0; }, _safety,
                                   QStringLiteral("瘦腰 above zero after the drag"));
    if (!slimmed) return slimmed;
    const auto told = waitUntil([&] { return shownBars(_window).contains(kNotice); }, _safety,
                                QStringLiteral("the info bar \"%1\"").arg(kNotice));
    if (!told) {
      // Lists the bars that did show, so that a notice with different wording or numbers can be
      // told from a missing one.
      return std::unexpected(QStringLiteral("%1; the bars shown: [%2]").arg(told.error(), shownBars(_window).join(u'|')));
    }
    if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the body notice shown")); !still)
      return std::unexpected(still.error());
    // The bar may have closed while the screen was settling, and the picture would then lack the
    // very thing it is taken for.
    if (!shownBars(_window).contains(kNotice))
      return std::unexpected(QStringLiteral("the body notice went before the screen settled"));
    _shoot(QStringLiteral("pr_group_body_notice"), _window);
    return {};
  }

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const Shoot& _shoot;
  PrProjectDetailRoute* _route = nullptr;
  PrAdjustView* _panel = nullptr;
};

}  // namespace

std::expected<void, QString> capturePrGroupBodyNoticeScreens(QWidget& window, const QString& folder, const QString& sourceDir,
                                                             std::chrono::milliseconds safety, const Shoot& shoot) {
  return PrGroupBodyNoticeRun(window, safety, shoot).run(folder, sourceDir);
}
