/*
 * Paints a grid template with its photos and turns mouse input into controller calls. The
 * controller's state is the single source: handlers change it, and its changed signal leads to
 * rebuild, which places the buttons and asks for a repaint. Geometry is computed afresh from that
 * state and the widget's size, so painting, hit testing and button placement agree. A press
 * records a gesture, moves pan the photo or turn the drag into a swap, and the release passes the
 * gesture to _input.
 */
#include "jigsaw/page/jigsaw_grid_template_preview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_action_column.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// Null when the selected template is not a grid, so callers can treat that as nothing to lay out.
const GridLayout* gridOf(const JigsawToolState& state) {
  return state.hasTemplateOfType(TemplateType::grid) ? state.selectedTemplate->grid() : nullptr;
}

}  // namespace

JigsawGridTemplatePreview::JigsawGridTemplatePreview(JigsawToolController& controller, DecodedImageCache& images,
                                                     FilePickers pickers, QWidget* parent)
    : QWidget(parent), _controller(controller), _images(images), _input(controller, std::move(pickers)) {
  // Moves must arrive without a pressed button too, since the drop target is followed whenever the
  // state holds a drag source.
  setMouseTracking(true);
  // Qt does not clear the widget before painting, so paintEvent must keep filling the whole
  // rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&controller, &JigsawToolController::changed, this, &JigsawGridTemplatePreview::rebuild);
  // A decoded photo changes pixels but no geometry, so a repaint is enough.
  connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
  _actions = _input.makeActionColumn(this);
  rebuild();
}

JigsawGridTemplatePreview::~JigsawGridTemplatePreview() = default;

JigsawGridGeometry JigsawGridTemplatePreview::geometry() const {
  return jigsawGridGeometry(_controller.state(), width(), height());
}

void JigsawGridTemplatePreview::rebuild() {
  const JigsawToolState& state = _controller.state();
  setCursor(state.handsFreeMode ? Qt::SizeAllCursor : Qt::ArrowCursor);
  placeActions();
  update();
}

void JigsawGridTemplatePreview::resizeEvent(QResizeEvent*) { placeActions(); }

void JigsawGridTemplatePreview::placeActions() {
  const JigsawToolState& state = _controller.state();
  const GridLayout* layout = gridOf(state);
  const int current = state.currentIndex;
  // The selection needs both a cell and a photo. With four cells and three photos, index 3 is an
  // empty cell and the buttons stay hidden; hands-free mode hides them as well.
  const bool shown = layout && !state.handsFreeMode && current >= 0 && current < layout->cells.size() &&
                     current < state.photos.size();
  if (!shown) return _actions->hide();
  const JigsawGridGeometry g = geometry();
  QRectF cell;
  // Cells are matched by their own index, not by their position in the list.
  for (const GridCell& c : layout->cells)
    if (c.index == current) cell = g.cellInArea(*layout, c);
  _actions->move(int(cell.right() + 10), int(cell.top()));
  _actions->show();
  _actions->raise();
}

// Called while painting, so controller changes are queued: made directly, they could signal
// changed and re-enter rebuild in the middle of the frame. The queued calls run once control is
// back in the event loop.
void JigsawGridTemplatePreview::scheduleAfterFrame(const JigsawGridGeometry& geometry) {
  const JigsawToolState& state = _controller.state();
  QPointer<JigsawGridTemplatePreview> alive(this);
  // A canvas without a usable size gets 1200 by 1200.
  if (state.jigsawWidth < 1 || state.jigsawHeight < 1)
    QMetaObject::invokeMethod(this, [alive] { if (alive) alive->_controller.setJigsawSize(1200, 1200); },
                              Qt::QueuedConnection);
  // The controller takes a percentage: a geometry scale of 0.45 is passed as 45. The value is
  // captured now, from the frame being painted.
  if (state.needsAutoScale)
    QMetaObject::invokeMethod(this, [alive, percent = geometry.scale * 100] {
      if (alive) alive->_controller.applyAutoScale(percent);
    }, Qt::QueuedConnection);
}

void JigsawGridTemplatePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kJigsawPreviewBackground);
  const JigsawToolState& state = _controller.state();
  const GridLayout* layout = gridOf(state);
  if (!layout) {
    painter.setPen(QColor(255, 255, 255, 138));
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("请选择模板"));
    return;
  }
  const JigsawGridGeometry g = geometry();
  scheduleAfterFrame(g);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(g.canvas, state.bgColor);
  for (const GridCell& cell : layout->cells) paintCell(painter, *layout, cell);
  // Painted last so that the dragged photo lies above all cells.
  paintDragImage(painter);
}

void JigsawGridTemplatePreview::paintCell(QPainter& painter, const GridLayout& layout, const GridCell& cell) const {
  const JigsawToolState& state = _controller.state();
  const JigsawGridGeometry g = geometry();
  const QRectF box = g.cellInArea(layout, cell);
  if (box.width() <= 0 || box.height() <= 0) return;
  // Cells take photos by index, so one beyond the end of the photo list is drawn as an empty cell.
  if (cell.index >= state.photos.size()) return paintJigsawEmptyCell(painter, box);
  const std::optional<QImage> photo = _images.image(state.photos[cell.index], QSize(kDisplayDecodeWidth, 0));
  // The shadow goes first, so the photo covers its inner part.
  if (g.shadow > 0) paintJigsawCellShadow(painter, box, g.shadow);
  QPainterPath clip;
  clip.addRect(box);
  paintJigsawCellPhoto(painter, state, cell.index, photo, box, clip);
  if (state.handsFreeMode) return;
  // The source cell is never marked as its own drop target.
  const bool dropTarget = state.dragSourceIndex && *state.dragSourceIndex != cell.index &&
                          state.hoveredCellIndex == cell.index;
  paintJigsawCellFrames(painter, clip, box, state.currentIndex == cell.index, dropTarget);
}

void JigsawGridTemplatePreview::paintDragImage(QPainter& painter) const {
  const JigsawToolState& state = _controller.state();
  if (!state.dragSourceIndex || !state.dragMousePosition || *state.dragSourceIndex >= state.photos.size()) return;
  // The position is stored in global coordinates and has to be mapped back into this widget.
  const QPointF centre = mapFromGlobal(*state.dragMousePosition);
  const std::optional<QImage> photo =
      _images.image(state.photos[*state.dragSourceIndex], QSize(kDisplayDecodeWidth, 0));
  paintJigsawDragImage(painter, state, *state.dragSourceIndex, photo, centre);
}

std::optional<int> JigsawGridTemplatePreview::cellAt(QPointF point) const {
  const GridLayout* layout = gridOf(_controller.state());
  if (!layout) return std::nullopt;
  const JigsawGridGeometry g = geometry();
  // The search expects a point relative to the area inside the border. With the canvas starting at
  // x = 100 and a border of 10, a click at x = 130 becomes 20.
  return jigsawFindCellAt(*layout, g, point - g.canvas.topLeft() - QPointF(g.border, g.border));
}

void JigsawGridTemplatePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<int> cell = cellAt(event->position());
  const bool photoCell = cell && *cell < _controller.state().photos.size();
  // A cell with a photo becomes the target; an empty cell leaves the target unset and raises the
  // flag after it. With two photos, pressing cell 1 gives target 1, pressing cell 2 only the flag.
  // A press outside the cells is still recorded, because hands-free mode needs it to move the
  // canvas.
  _gesture = JigsawPreviewGesture{event->position(), event->position(), photoCell ? cell : std::nullopt, cell && !photoCell, false};
}

void JigsawGridTemplatePreview::mouseMoveEvent(QMouseEvent* event) {
  const JigsawToolState& state = _controller.state();
  if (state.dragSourceIndex) trackDropTarget(event->position());
  if (!_gesture || !(event->buttons() & Qt::LeftButton)) return;
  // Panning uses the step since the last move event, while the drag threshold below is measured
  // from the press point.
  const QPointF delta = event->position() - _gesture->lastAt;
  _gesture->lastAt = event->position();
  if (state.handsFreeMode) return _controller.updateDragOffset(delta);
  if (!_gesture->target) return;
  if (!_gesture->dragging) {
    // Until the pointer has travelled the platform's drag distance the gesture still counts as a
    // click. The steps made before that are not added to the pan, since lastAt has already moved
    // on.
    if ((event->position() - _gesture->pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    _gesture->dragging = true;
    _controller.changeIndex(*_gesture->target);
    _controller.updateDragMousePosition(mapToGlobal(event->position()));
  }
  dragStep(event->position(), delta);
}

// Runs for each move of a started drag. Inside its cell the photo is panned by the step; the first
// move outside starts a swap, and from then on this returns early and mouseMoveEvent follows the
// drop target.
void JigsawGridTemplatePreview::dragStep(QPointF at, QPointF delta) {
  const int index = *_gesture->target;
  _controller.updateDragMousePosition(mapToGlobal(at));
  const JigsawToolState& state = _controller.state();
  if (state.dragSourceIndex) return;
  const GridLayout& layout = *gridOf(state);
  const JigsawGridGeometry g = geometry();
  QRectF box;
  for (const GridCell& c : layout.cells)
    if (c.index == index) box = g.cellInArea(layout, c);
  if (!box.contains(at)) {
    _controller.startDragSwap(index);
    return trackDropTarget(at);
  }
  _controller.setImageCellOffset(index, jigsawPannedOffset(state, index, box.size(), delta));
}

// Only cells holding a photo can be hovered as targets; elsewhere the hovered index is cleared.
void JigsawGridTemplatePreview::trackDropTarget(QPointF at) {
  const std::optional<int> cell = cellAt(at);
  const bool photo = cell && *cell < _controller.state().photos.size();
  _controller.updateHoveredCellIndex(photo ? cell : std::nullopt);
}

void JigsawGridTemplatePreview::mouseReleaseEvent(QMouseEvent* event) {
  if (!_gesture || event->button() != Qt::LeftButton) return;
  // The member is emptied before release runs, so anything that call triggers finds no gesture
  // under way.
  _input.release(*std::exchange(_gesture, std::nullopt));
}

void JigsawGridTemplatePreview::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _input.doubleClick();
}
