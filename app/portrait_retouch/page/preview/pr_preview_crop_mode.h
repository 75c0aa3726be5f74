// What the preview shows while the crop tool is open: the crop being edited. The rectangle and angle follow
// both the panel and the overlay; mirrors and quarter turns only the panel, since the overlay never sets them.
#pragma once

#include "app_export.h"
#include "portrait_retouch/page/pr_crop_events.h"
#include "portrait_retouch/page/state/pr_page_events.h"

class APP_EXPORT PrPreviewCropMode {
 public:
  bool active() const { return _active; }
  const PrCropValues& edited() const { return _edited; }

  // Entering starts editing from the event's crop; leaving ends editing.
  void onModeChanged(const PrCropModeEvent& event);
  // Takes a working crop while editing; true when width and height of the turned photo swapped.
  bool onRectUpdate(const PrCropRectEvent& event);

 private:
  bool _active = false;
  PrCropValues _edited;
};
