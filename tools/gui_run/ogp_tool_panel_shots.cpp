/*
 * Takes the page from the select tool to the eraser, the clone stamp and back to select, checking
 * which tool panels show on the way and drawing and deleting one protection rectangle while the
 * eraser is on. Clicks and drags go through the simulated-user helpers, and their effects are
 * awaited by polling up to the caller's time limit. The first failure ends the walk with a text
 * naming the stage, and the page then stays on the tool it had reached.
 */
#include "ogp_tool_panel_shots.h"

#include <QLabel>
#include <QPointer>

#include <cstdlib>

#include "event_loop_wait.h"
#include "ogp_retouch_shots.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_panel.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "optimal_group_photo/tools/ogp_region_list_tile.h"
#include "optimal_group_photo/tools/ogp_shape_toggle_button.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// Global coordinates let widgets with different parents be compared with each other.
QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

// No tool panel lies over the page's own controls: the project's name takes a click at its centre.
std::expected<void, QString> nameFree(OgpProjectDetailPage& page, const QString& when) {
  // A value here is the reason a click would be refused; the stage in `when` goes before it, so
  // the same check can be told apart between tools.
  if (auto covered = clickRefusal(*page.topBar()->nameLabel()))
    return std::unexpected(QStringLiteral("%1: %2").arg(when, *covered));
  return {};
}

// What the user sees of the two panels: each shown or not, as `protection` and `repaint` want.
std::expected<void, QString> panelsShown(bool protection, bool repaint, std::chrono::milliseconds safety,
                                         const QString& when) {
  // Both lookups are made afresh at each poll and must match in the same look. For the eraser
  // (true, false) the wait ends once the protection panel is found and the repaint panel is not.
  return waitUntil(
      [&] {
        return (shownWidget<OgpEraserProtectionPanel>() != nullptr) == protection &&
               (shownWidget<OgpAiInpaintPanel>() != nullptr) == repaint;
      },
      safety, QStringLiteral("%1: the protection panel %2, the repaint panel %3")
                  .arg(when, protection ? QStringLiteral("shown") : QStringLiteral("gone"),
                       repaint ? QStringLiteral("shown") : QStringLiteral("gone")));
}

// The photo as the window draws it shows the region's teal outline at the middle of its right edge (the
// outline is two units wide about the edge).
bool outlineDrawn(QWidget& window, const OgpEraserProtectionOverlay& layer, const QRectF& region) {
  // The whole window is drawn, not the layer alone, so an outline that the layer holds but the
  // window does not show fails. The edge point therefore goes from the layer's coordinates through
  // the screen's to the window's.
  const QImage shot = window.grab().toImage();
  const QPoint edge = window.mapFromGlobal(layer.mapToGlobal(QPointF(region.right(), region.center().y()).toPoint()));
  for (int dx = -1; dx <= 1; ++dx) {
    // The outline's teal (45, 212, 191) at 88 % over whatever photo lies under it.
    const QColor c = shot.pixelColor(edge + QPoint(dx, 0));
    // The tolerances cover the blend over any photo: over black the outline comes to about (40,
    // 187, 168), over white to about (70, 217, 199), so red is off by at most 25, green by 25 and
    // blue by 23.
    if (std::abs(c.red() - 45) < 30 && std::abs(c.green() - 212) < 40 && std::abs(c.blue() - 191) < 60) return true;
  }
  return false;
}

// The first protection rectangle dragged out over the photo is drawn as soon as the button is let go; it is
// deleted again from the panel's list, which the later strokes then do not meet.
std::expected<void, QString> drawFirstProtectionRegion(QWidget& window, OgpProjectDetailPage& page,
                                                       OgpEraserProtectionPanel& panel,
                                                       std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // The cast gives null both when the preview has no overlay and when it holds one of another
  // type.
  auto* layer = qobject_cast<OgpEraserProtectionOverlay*>(page.preview()->inputs().eraserProtectionOverlay.data());
  if (layer == nullptr) return std::unexpected(QStringLiteral("on the eraser: no protection layer"));
  if (auto chosen = clickAsUser(*panel.rectButton()); !chosen) return chosen;
  // The drag below must not begin before the layer has taken up the chosen shape.
  if (auto drawing = waitUntil([layer] { return layer->rules().drawing; }, safety,
                               QStringLiteral("the rectangle shape chosen"));
      !drawing)
    return drawing;
  const std::optional<QRectF> photo = layer->clipArea();
  if (!photo) return std::unexpected(QStringLiteral("on the eraser: the photo is not laid out"));
  const QPoint centre = photo->center().toPoint();
  // In the layer's coordinates the drag spans 120 by 80 about the photo's centre, which puts the
  // right edge that is looked at 60 to the right of it.
  if (auto dragged = dragAsUser(*layer, centre - QPoint(60, 40), centre + QPoint(60, 40), 8); !dragged) return dragged;
  // The size is tested first, so front() is reached only with one region in the list.
  if (auto drawn = waitUntil(
          [&] {
            const std::vector<OgpViewportRegion> regions = layer->paint().regions;
            return regions.size() == 1 && outlineDrawn(window, *layer, regions.front().rect);
          },
          safety, QStringLiteral("the first protection rectangle drawn on the photo"));
      !drawn)
    return drawn;
  shoot(QStringLiteral("ogp_protection_region"), window);
  if (panel.tiles().size() != 1) return std::unexpected(QStringLiteral("the protection list does not hold the region"));
  // The click is made on the panel's tile and the result read from the layer, so this also shows
  // that the list and the drawing follow each other.
  if (auto removed = clickAsUser(*panel.tiles().front()->deleteButton()); !removed) return removed;
  return waitUntil([layer] { return layer->paint().regions.empty(); }, safety,
                   QStringLiteral("the protection rectangle deleted"));
}

}  // namespace

std::expected<void, QString> switchToolPanels(QWidget& window, OgpProjectDetailPage& page,
                                              std::chrono::milliseconds safety, const OgpShoot& shoot) {
  if (auto none = panelsShown(false, false, safety, QStringLiteral("on the select tool")); !none) return none;
  if (auto free = nameFree(page, QStringLiteral("on the select tool")); !free) return free;

  if (auto eraser = chooseRetouchTool(page, OgpRetouchTool::eraser, safety); !eraser)
    return std::unexpected(eraser.error());
  if (auto shown = panelsShown(true, false, safety, QStringLiteral("on the eraser")); !shown) return shown;
  // The wait just above ended with this panel shown, so the lookup finds it. The reference is used
  // only until the clone stamp is chosen, which takes the panel away.
  OgpEraserProtectionPanel& panel = *shownWidget<OgpEraserProtectionPanel>();
  if (auto covered = clickRefusal(panel))
    return std::unexpected(QStringLiteral("on the eraser: %1").arg(*covered));
  // A hidden label keeps its geometry, so the overlap counts only while the hint is visible.
  const QLabel* hint = page.preview()->spacePanHint();
  if (hint->isVisible() && onScreen(*hint).intersects(onScreen(panel)))
    return std::unexpected(QStringLiteral("on the eraser: 按住空格可拖动平移 lies over the protection panel"));
  if (auto free = nameFree(page, QStringLiteral("on the eraser")); !free) return free;
  shoot(QStringLiteral("ogp_eraser_panel"), window);
  if (auto region = drawFirstProtectionRegion(window, page, panel, safety, shoot); !region) return region;

  if (auto clone = chooseRetouchTool(page, OgpRetouchTool::cloneStamp, safety); !clone)
    return std::unexpected(clone.error());
  if (auto gone = panelsShown(false, false, safety, QStringLiteral("on the clone stamp after the eraser")); !gone)
    return gone;
  shoot(QStringLiteral("ogp_tool_switched"), window);
  if (auto back = chooseRetouchTool(page, OgpRetouchTool::select, safety); !back) return std::unexpected(back.error());
  return {};
}
