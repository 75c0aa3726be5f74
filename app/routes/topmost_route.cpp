#include "routes/topmost_route.h"

#include "page/component/common/dialog_route.h"
#include "routes/app_router.h"

namespace {

// The last opened dialog of the window that is still open: it lies over everything opened before it.
const DialogRoute* topmostDialog(const QWidget* window) {
  const DialogRoute* top = nullptr;
  for (const DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
    if (!route->isFinished() && route->isVisible()) top = route;
  }
  return top;
}

bool isWithin(const QWidget* view, const QWidget* ancestor) {
  return ancestor != nullptr && (view == ancestor || ancestor->isAncestorOf(view));
}

}  // namespace

bool isViewOnTopmostRoute(const QWidget* view, const AppRouter* router) {
  if (view == nullptr) return false;
  if (const DialogRoute* dialog = topmostDialog(view->window())) return isWithin(view, dialog);
  if (router == nullptr || router->currentPage() == nullptr) return true;
  const QWidget* current = router->currentPage();
  if (isWithin(view, current)) return true;
  // A view in one of the router's other pages is covered by the current one.
  return !isWithin(view, current->parentWidget());
}
