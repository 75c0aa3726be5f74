/*
 * Answers questions about the portrait retouch page by reading its live widgets and state, and
 * scrolls a panel with wheel turns. The two readers change nothing and can be polled from a wait;
 * the scroll helper sends input and runs the event loop.
 */
#include "pr_page_readers.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWidget>

#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "user_input.h"

namespace {

// Whether the point of the widget lies above the viewport of the scroll area it is in.
bool aboveItsViewport(QWidget& widget, QPoint at) {
  // Only the nearest scroll area around the widget counts. With none, the answer is false and the
  // caller turns the wheel downwards.
  for (QWidget* outer = widget.parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(outer)) return widget.mapTo(area->viewport(), at).y() < 0;
  }
  return false;
}

}  // namespace

PrProjectDetailRoute* shownPrRoute(QWidget& window) {
  for (auto* route : window.findChildren<PrProjectDetailRoute*>()) {
    if (route->isVisible() && route->page() != nullptr) return route;
  }
  return nullptr;
}

bool prCurrentPreviewDrawn(const PrProjectDetailRoute& route) {
  const PrPreviewPipeline& pipeline = route.pipeline();
  const auto photo = route.state().currentPhoto();
  // The ids are compared because the pipeline may still hold the photo shown before; an empty
  // picture rectangle means nothing is laid out to see yet.
  return photo && pipeline.currentImageId() == photo->id && !pipeline.loadingPreview() && !pipeline.awaitingFirstLoad() &&
         !route.page()->previewPane()->preview()->pictureRect().isEmpty();
}

std::expected<void, QString> scrollPanelToClickable(QWidget& panel, QWidget& widget, QPoint at) {
  constexpr int kMostTurns = 40;
  constexpr int kNotch = 120;
  // The direction is chosen anew each turn, so a row that was overshot is approached from the
  // other side. The cap of 40 turns ends the loop for a point that never becomes clickable.
  for (int turn = 0; turn < kMostTurns && clickRefusal(widget, at); ++turn) {
    if (auto turned = wheelAsUser(panel, aboveItsViewport(widget, at) ? kNotch : -kNotch); !turned) return turned;
    // Lets the scroll take effect before the point is tested again.
    QCoreApplication::processEvents();
  }
  if (const auto refused = clickRefusal(widget, at))
    return std::unexpected(QStringLiteral("scrolling the panel did not reach %1: %2").arg(describeWidget(&widget), *refused));
  return {};
}
