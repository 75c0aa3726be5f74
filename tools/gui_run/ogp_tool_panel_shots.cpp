#include "ogp_tool_panel_shots.h"

#include <QLabel>
#include <QPointer>

#include "event_loop_wait.h"
#include "ogp_retouch_shots.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_panel.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

// No tool panel lies over the page's own controls: the project's name takes a click at its centre.
std::expected<void, QString> nameFree(OgpProjectDetailPage& page, const QString& when) {
  if (auto covered = clickRefusal(*page.topBar()->nameLabel()))
    return std::unexpected(QStringLiteral("%1: %2").arg(when, *covered));
  return {};
}

// What the user sees of the two panels: each shown or not, as `protection` and `repaint` want.
std::expected<void, QString> panelsShown(bool protection, bool repaint, std::chrono::milliseconds safety,
                                         const QString& when) {
  return waitUntil(
      [&] {
        return (shownWidget<OgpEraserProtectionPanel>() != nullptr) == protection &&
               (shownWidget<OgpAiInpaintPanel>() != nullptr) == repaint;
      },
      safety, QStringLiteral("%1: the protection panel %2, the repaint panel %3")
                  .arg(when, protection ? QStringLiteral("shown") : QStringLiteral("gone"),
                       repaint ? QStringLiteral("shown") : QStringLiteral("gone")));
}

}  // namespace

std::expected<void, QString> switchToolPanels(QWidget& window, OgpProjectDetailPage& page,
                                              std::chrono::milliseconds safety, const OgpShoot& shoot) {
  if (auto none = panelsShown(false, false, safety, QStringLiteral("on the select tool")); !none) return none;
  if (auto free = nameFree(page, QStringLiteral("on the select tool")); !free) return free;

  if (auto eraser = chooseRetouchTool(page, OgpRetouchTool::eraser, safety); !eraser)
    return std::unexpected(eraser.error());
  if (auto shown = panelsShown(true, false, safety, QStringLiteral("on the eraser")); !shown) return shown;
  OgpEraserProtectionPanel& panel = *shownWidget<OgpEraserProtectionPanel>();
  if (auto covered = clickRefusal(panel))
    return std::unexpected(QStringLiteral("on the eraser: %1").arg(*covered));
  const QLabel* hint = page.preview()->spacePanHint();
  if (hint->isVisible() && onScreen(*hint).intersects(onScreen(panel)))
    return std::unexpected(QStringLiteral("on the eraser: 按住空格可拖动平移 lies over the protection panel"));
  if (auto free = nameFree(page, QStringLiteral("on the eraser")); !free) return free;
  shoot(QStringLiteral("ogp_eraser_panel"), window);

  if (auto clone = chooseRetouchTool(page, OgpRetouchTool::cloneStamp, safety); !clone)
    return std::unexpected(clone.error());
  if (auto gone = panelsShown(false, false, safety, QStringLiteral("on the clone stamp after the eraser")); !gone)
    return gone;
  shoot(QStringLiteral("ogp_tool_switched"), window);
  if (auto back = chooseRetouchTool(page, OgpRetouchTool::select, safety); !back) return std::unexpected(back.error());
  return {};
}
