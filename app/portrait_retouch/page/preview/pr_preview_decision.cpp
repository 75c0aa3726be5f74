/*
 * Compares a request with what is shown, where no parameters shown yet count as a difference.
 */
#include "portrait_retouch/page/preview/pr_preview_decision.h"

bool prShouldDispatchPreview(const PrPreviewShown& shown, const PrPreviewUpdateEvent& event) {
  if (event.force) return true;
  if (event.path != shown.path || event.imageId != shown.imageId || !(event.crop == shown.crop)) return true;
  return !shown.params || !event.params.sameValues(*shown.params);
}
