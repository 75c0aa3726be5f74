/*
 * Previews an SVG template jigsaw and turns mouse gestures into controller calls. Each controller
 * change runs rebuild(), which loads or re-edits the art, places the action column and asks for a
 * repaint. Painting goes from canvas colour through art and photos to the dragged photo. Painting,
 * hit tests and the action column share slotOutline(), which rests on canvas() and drawingScale(),
 * so they agree on where a slot is. The art text is kept per template, and its raster per size and
 * text.
 */
#include "jigsaw/page/jigsaw_svg_template_preview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_grid_geometry.h"
#include "jigsaw/data/svg_art_edit.h"
#include "jigsaw/page/jigsaw_action_column.h"
#include "jigsaw/page/jigsaw_grid_template_preview.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw/service/jigsaw_svg_rasterizer.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// A jigsaw side that is not set yet (zero or less) counts as 1200, so the canvas never has an
// empty side.
int sideOr1200(int side) { return side >= 1 ? side : 1200; }

}  // namespace

JigsawSvgTemplatePreview::JigsawSvgTemplatePreview(JigsawToolController& controller, DecodedImageCache& images,
                                                   FilePickers pickers, FetchSvg fetchSvg, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _images(images),
      _input(controller, std::move(pickers)),
      _fetchSvg(std::move(fetchSvg)) {
  // Moves must arrive without a pressed button too, since the drop target is followed for as long
  // as the state has a drag source.
  setMouseTracking(true);
  // Holds because paintEvent() fills the whole widget before anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&controller, &JigsawToolController::changed, this, &JigsawSvgTemplatePreview::rebuild);
  connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
  _actions = _input.makeActionColumn(this);
  // Has to follow the creation of _actions, which placeActions() uses unchecked.
  rebuild();
}

JigsawSvgTemplatePreview::~JigsawSvgTemplatePreview() = default;

// Null for another template type, for a layout not there yet and for one without slots. The
// pointer reaches into the controller's state, so it is fetched anew for each use and not kept.
const SvgLayout* JigsawSvgTemplatePreview::parsedLayout() const {
  const JigsawToolState& state = _controller.state();
  if (!state.hasTemplateOfType(TemplateType::svg)) return nullptr;
  const SvgLayout* layout = state.selectedTemplate->svg();
  return layout && !layout->slots.isEmpty() ? layout : nullptr;
}

double JigsawSvgTemplatePreview::drawingScale() const {
  const JigsawToolState& state = _controller.state();
  // The state's scale is a percentage: 50 gives 0.5. While an automatic scale is pending, the fit
  // is computed from the widget's present size instead.
  if (!state.needsAutoScale) return state.scale / 100;
  return jigsawAutoScale(sideOr1200(state.jigsawWidth), sideOr1200(state.jigsawHeight), width(), height());
}

QRectF JigsawSvgTemplatePreview::canvas() const {
  const JigsawToolState& state = _controller.state();
  const double s = drawingScale();
  const double w = sideOr1200(state.jigsawWidth) * s;
  const double h = sideOr1200(state.jigsawHeight) * s;
  // Centred, then moved by the drag offset. In an 800 x 600 widget, a 1200 x 1200 jigsaw at scale
  // 0.5 is 600 x 600 with its corner at (100, 0).
  return QRectF(width() / 2.0 - w / 2 + state.dragOffset.x(), height() / 2.0 - h / 2 + state.dragOffset.y(), w, h);
}

QPainterPath JigsawSvgTemplatePreview::slotOutline(int position) const {
  const SvgLayout* layout = parsedLayout();
  if (!layout || position < 0 || position >= layout->slots.size()) return {};
  const double s = drawingScale();
  const QPointF origin = canvas().topLeft();
  // Qt applies the left transform first: scale, then shift. With scale 0.5 and the canvas at (100,
  // 0), the path point (200, 400) lands on (200, 200).
  return (QTransform::fromScale(s, s) * QTransform::fromTranslate(origin.x(), origin.y())).map(layout->slots[position].path);
}

void JigsawSvgTemplatePreview::rebuild() {
  followTemplate();
  setCursor(_controller.state().handsFreeMode ? Qt::SizeAllCursor : Qt::ArrowCursor);
  placeActions();
  update();
}

void JigsawSvgTemplatePreview::resizeEvent(QResizeEvent*) { placeActions(); }

// A new template gets a fresh art layer; the same one re-hides slots when the photo count changed.
void JigsawSvgTemplatePreview::followTemplate() {
  const SvgLayout* layout = parsedLayout();
  if (!layout) {
    // Clearing the id also makes a load still under way discard its result.
    _artTemplateId.clear();
    _artText.reset();
    _modifiedText.reset();
    return;
  }
  const QString id = _controller.state().selectedTemplate->id;
  if (id != _artTemplateId) {
    _artTemplateId = id;
    _artText.reset();
    _modifiedText.reset();
    // The id and this flag are set before the call, because loadArt() can finish without
    // suspending when the layout carries its own text, and it checks the one and clears the other.
    _artLoading = true;
    _work.keep(loadArt(id, *layout));
    return;
  }
  // Only the count matters: photos fill slots from the first on, so a swap leaves the same slots
  // hidden.
  if (_artText && _controller.state().photos.size() != _photoCountAtChange) modifyArt();
}

// The arguments are taken by value, since the state they come from may change while the fetch is
// awaited.
QCoro::Task<> JigsawSvgTemplatePreview::loadArt(QString templateId, SvgLayout layout) {
  const QPointer<JigsawSvgTemplatePreview> alive(this);
  std::optional<QString> text = layout.svgContent;
  if (!text && _fetchSvg) {
    const auto fetched = co_await _fetchSvg(layout.url);
    if (fetched) text = *fetched;
  }
  // The widget may be gone, or another template chosen, after the wait. If A's text arrives when B
  // is selected, it is dropped and the loading flag is left for B's own load.
  if (!alive || templateId != _artTemplateId) co_return;
  _artLoading = false;
  // Stays empty when the fetch failed; the loading ring then ends and paintArt() shows only its
  // pale fill.
  _artText = text;
  modifyArt();
  update();
}

void JigsawSvgTemplatePreview::modifyArt() {
  const SvgLayout* layout = parsedLayout();
  if (!_artText || !layout) return;
  QSet<QString> filled;
  const qsizetype photos = _controller.state().photos.size();
  // Element ids use the slot's own index, not its position: slots with indexes 3, 1, 2 and two
  // photos hide slot-3 and slot-1.
  for (qsizetype i = 0; i < layout->slots.size() && i < photos; ++i)
    filled.insert(QStringLiteral("slot-%1").arg(layout->slots[i].index));
  // A failed edit keeps the art as it was.
  if (auto modified = hideFilledSvgSlots(*_artText, filled)) {
    _modifiedText = *modified;
    // The edit starts from the untouched _artText, so removing a photo brings its slot element
    // back. The count is recorded only on success, so after a failure a differing count has the
    // next change try again.
    _photoCountAtChange = photos;
  }
}

void JigsawSvgTemplatePreview::placeActions() {
  const JigsawToolState& state = _controller.state();
  const SvgLayout* layout = parsedLayout();
  const int current = state.currentIndex;
  // The column belongs to a slot with a photo, so an index without a photo or without a slot hides
  // it, as does moving the whole canvas.
  if (!layout || state.handsFreeMode || current < 0 || current >= state.photos.size() || current >= layout->slots.size())
    return _actions->hide();
  const QRectF box = slotOutline(current).boundingRect();
  _actions->move(int(box.right() + 10), int(box.top()));
  _actions->show();
  _actions->raise();
}

void JigsawSvgTemplatePreview::paintLoading(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setPen(QPen(QColor(255, 255, 255, 180), 3, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring(area.center() - QPointF(14, 14), QSizeF(28, 28));
  // Three quarters of a circle, clockwise from the top, in sixteenths of a degree.
  painter.drawArc(ring, 90 * 16, -270 * 16);
  painter.restore();
}

void JigsawSvgTemplatePreview::paintArt(QPainter& painter, const QRectF& area) {
  if (_artLoading || !_modifiedText) {
    painter.fillRect(area, QColor(255, 255, 255, 26));
    if (_artLoading) paintLoading(painter, area);
    return;
  }
  const QSize size = area.size().toSize();
  // Size and text together decide the raster. Panning keeps both and reuses the image; zooming or
  // hiding another slot makes a new one.
  const QString key = QStringLiteral("%1x%2:").arg(size.width()).arg(size.height()) + *_modifiedText;
  if (key != _artRasterKey) {
    _artRasterKey = key;
    auto raster = rasterizeJigsawSvg(*_modifiedText, std::max(1, size.width()), std::max(1, size.height()));
    // The key is already stored, so art that fails to rasterise is not tried again on each
    // repaint; the null image draws nothing.
    _artRaster = raster ? *raster : QImage();
  }
  painter.drawImage(area.topLeft(), _artRaster);
}

void JigsawSvgTemplatePreview::paintSlots(QPainter& painter) const {
  const JigsawToolState& state = _controller.state();
  // Dereferenced unchecked: paintEvent() returns before this call when there is no layout.
  const SvgLayout& layout = *parsedLayout();
  for (int i = 0; i < layout.slots.size(); ++i) {
    const QPainterPath outline = slotOutline(i);
    const QRectF box = outline.boundingRect();
    if (outline.isEmpty() || box.isEmpty()) continue;
    if (i < state.photos.size()) {
      const auto photo = _images.image(state.photos[i], QSize(JigsawGridTemplatePreview::kDisplayDecodeWidth, 0));
      paintJigsawCellPhoto(painter, state, i, photo, box, outline);
      if (state.handsFreeMode) continue;
      // The frame marks the slot under the pointer, but not the one the photo was dragged from.
      const bool dropTarget = state.dragSourceIndex && *state.dragSourceIndex != i && state.hoveredCellIndex == i;
      paintJigsawCellFrames(painter, outline, box, state.currentIndex == i, dropTarget);
    }
  }
}

void JigsawSvgTemplatePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kJigsawPreviewBackground);
  const JigsawToolState& state = _controller.state();
  if (!state.selectedTemplate) return;
  // A template is selected but has no usable layout yet, so the ring stands in the middle of the
  // whole widget.
  if (!parsedLayout()) return paintLoading(painter, rect());
  if (state.needsAutoScale) {
    QPointer<JigsawSvgTemplatePreview> alive(this);
    // Queued because changing the state inside a paint would run rebuild() in the middle of it.
    // The percentage is computed now, so it is the scale this paint already uses (0.5 is passed as
    // 50).
    QMetaObject::invokeMethod(this, [alive, percent = drawingScale() * 100] {
      if (alive) alive->_controller.applyAutoScale(percent);
    }, Qt::QueuedConnection);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = canvas();
  painter.fillRect(area, state.bgColor);
  paintArt(painter, area);
  paintSlots(painter);
  // The index is checked again, as the photo list may have shrunk during the drag. The stored
  // position is global and is mapped back to the widget.
  if (state.dragSourceIndex && state.dragMousePosition && *state.dragSourceIndex < state.photos.size()) {
    const auto photo = _images.image(state.photos[*state.dragSourceIndex],
                                     QSize(JigsawGridTemplatePreview::kDisplayDecodeWidth, 0));
    paintJigsawDragImage(painter, state, *state.dragSourceIndex, photo, mapFromGlobal(*state.dragMousePosition));
  }
}

std::optional<int> JigsawSvgTemplatePreview::slotAt(QPointF point) const {
  const SvgLayout* layout = parsedLayout();
  if (!layout) return std::nullopt;
  for (int i = 0; i < layout->slots.size(); ++i)
    if (slotOutline(i).contains(point)) return i;
  return std::nullopt;
}

void JigsawSvgTemplatePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<int> slot = slotAt(event->position());
  const bool photo = slot && *slot < _controller.state().photos.size();
  // Only a slot with a photo becomes the gesture's target; a press on an empty slot is noted
  // separately, and one outside all slots has neither.
  _gesture = JigsawPreviewGesture{event->position(), event->position(), photo ? slot : std::nullopt, slot && !photo, false};
}

void JigsawSvgTemplatePreview::mouseMoveEvent(QMouseEvent* event) {
  const JigsawToolState& state = _controller.state();
  if (state.dragSourceIndex) trackDropTarget(event->position());
  if (!_gesture || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF delta = event->position() - _gesture->lastAt;
  // Updated before any return below, so each delta covers one move only and the first pan does not
  // jump by the distance spent reaching the drag threshold.
  _gesture->lastAt = event->position();
  if (state.handsFreeMode) return _controller.updateDragOffset(delta);
  if (!_gesture->target) return;
  const int index = *_gesture->target;
  if (!_gesture->dragging) {
    // Keeps a shaky click a click: with a threshold of 10, a move of 6 across and 3 down (9) is
    // ignored, and 6 and 4 (10) starts the drag.
    if ((event->position() - _gesture->pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    _gesture->dragging = true;
    _controller.changeIndex(index);
  }
  _controller.updateDragMousePosition(mapToGlobal(event->position()));
  // Once a swap has begun, moving back into the slot does not return to panning.
  if (_controller.state().dragSourceIndex) return;
  const QPainterPath outline = slotOutline(index);
  // Inside its slot a drag pans the photo; leaving the outline turns it into a swap.
  if (!outline.contains(event->position())) {
    _controller.startDragSwap(index);
    return trackDropTarget(event->position());
  }
  _controller.setImageCellOffset(index,
                                 jigsawPannedOffset(_controller.state(), index, outline.boundingRect().size(), delta));
}

// A slot without a photo is hovered as -1: no frame, and a drop there swaps nothing.
void JigsawSvgTemplatePreview::trackDropTarget(QPointF at) {
  const std::optional<int> slot = slotAt(at);
  if (!slot) return _controller.updateHoveredCellIndex(std::nullopt);
  _controller.updateHoveredCellIndex(*slot < _controller.state().photos.size() ? *slot : -1);
}

void JigsawSvgTemplatePreview::mouseReleaseEvent(QMouseEvent* event) {
  if (!_gesture || event->button() != Qt::LeftButton) return;
  // The gesture is cleared before release() runs, so whatever that call sets off finds none in
  // progress.
  _input.release(*std::exchange(_gesture, std::nullopt));
}

void JigsawSvgTemplatePreview::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so no gesture starts and the release that
  // follows is ignored.
  if (event->button() == Qt::LeftButton) _input.doubleClick();
}
