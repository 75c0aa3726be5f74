/*
 * Holds what the template previews have in common: repainting on changes, placing the action
 * column, looking up decoded photos and passing finished gestures to the shared input. A
 * controller change leads to rebuild, which sets the cursor, moves the actions and repaints.
 */
#include "jigsaw/page/jigsaw_preview_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_action_column.h"
#include "page/component/common/decoded_image_cache.h"

JigsawPreviewView::JigsawPreviewView(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                                     QWidget* parent)
    : QWidget(parent), _controller(controller), _images(images), _input(controller, std::move(pickers)) {
  setMouseTracking(true);
  // Qt no longer clears the background, so painting must cover the whole widget each time.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&controller, &JigsawToolController::changed, this, &JigsawPreviewView::rebuild);
  connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
  // Must exist before the first rebuild, since placeActions uses it unchecked.
  _actions = _input.makeActionColumn(this);
  // The subclass is not built yet: its first layout comes with the first event-loop turn.
  QMetaObject::invokeMethod(this, &JigsawPreviewView::rebuild, Qt::QueuedConnection);
}

JigsawPreviewView::~JigsawPreviewView() = default;

void JigsawPreviewView::rebuild() {
  setCursor(_controller.state().handsFreeMode ? Qt::SizeAllCursor : Qt::ArrowCursor);
  placeActions();
  update();
}

// A resize moves the contents without any controller change, so the actions must follow here.
void JigsawPreviewView::resizeEvent(QResizeEvent*) { placeActions(); }

void JigsawPreviewView::placeActions() {
  const std::optional<QPoint> at = actionsAt();
  if (!at) return _actions->hide();
  // Moved before being shown, so the column does not appear at its old place first.
  _actions->move(*at);
  _actions->show();
  _actions->raise();
}

// Applied in a later event-loop turn, so a change it causes does not run rebuild inside the
// caller. The percentage is the one computed at the time of the call.
void JigsawPreviewView::scheduleAutoScale(double percent) {
  if (!_controller.state().needsAutoScale) return;
  QPointer<JigsawPreviewView> alive(this);
  QMetaObject::invokeMethod(this, [alive, percent] {
    if (alive) alive->_controller.applyAutoScale(percent);
  }, Qt::QueuedConnection);
}

// An index without a photo gives the same empty result as an image not yet available, so callers
// handle one case.
std::optional<QImage> JigsawPreviewView::displayPhoto(int index) const {
  const JigsawToolState& state = _controller.state();
  if (index < 0 || index >= state.photos.size()) return std::nullopt;
  return _images.image(state.photos[index], QSize(kDisplayDecodeWidth, 0));
}

void JigsawPreviewView::mouseReleaseEvent(QMouseEvent* event) {
  if (!_gesture || event->button() != Qt::LeftButton) return;
  // The gesture is taken out before it is acted on, so a rebuild caused by the release finds none
  // under way.
  _input.release(*std::exchange(_gesture, std::nullopt));
}

// Qt delivers the second press of a double click here; no gesture is started, so the release that
// follows does nothing.
void JigsawPreviewView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _input.doubleClick();
}
