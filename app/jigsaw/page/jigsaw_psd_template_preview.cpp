/*
 * Paints the selected PSD template with its photos and turns presses and moves into controller
 * calls. All geometry hangs on one chain: canvasSize() gives the template's own size,
 * drawingScale() the factor, canvas() the place in the widget, and slotRect() builds on these for
 * painting and hit tests alike. Photo i always belongs to slot i. A left press stores a gesture,
 * and later moves use it to pan the canvas, pan a photo or start a swap. Scale, offsets and drag
 * state live in the controller, while masks and covers are cached here by slot index.
 */
#include "jigsaw/page/jigsaw_psd_template_preview.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_grid_geometry.h"
#include "jigsaw/page/jigsaw_preview_paint.h"

namespace {

// Alpha 200 becomes 216; from 236 upwards the result is 255, so nearly opaque mask pixels turn
// fully opaque, while 0 stays 0.
constexpr double kMaskAlphaBoost = 1.08;

// Null unless a PSD template is selected. Callers fetch the layout anew each time instead of
// keeping the pointer, as the selection can change between events.
const PsdLayout* psdOf(const JigsawToolState& state) {
  return state.hasTemplateOfType(TemplateType::psd) ? state.selectedTemplate->psd() : nullptr;
}

// Rounds to the nearest device pixel and goes back to logical units: at k = 1.5 an edge at 10
// stands for pixel 15 and stays, while 10.4 gives 15.6, so pixel 16 and 10.67.
double snapped(double edge, double k) { return std::round(edge * k) / k; }

// Qt has no colour-matrix filter: the mask's alpha is multiplied once, clamped, when it is loaded.
QImage boostedMask(const QImage& mask) {
  // The loop reads each pixel as a QRgb with plain, not premultiplied, alpha, which this format
  // guarantees; raising the alpha then leaves the colours as they are.
  QImage boosted = mask.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < boosted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(boosted.scanLine(y));
    for (int x = 0; x < boosted.width(); ++x)
      line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                      std::min(255, int(std::lround(qAlpha(line[x]) * kMaskAlphaBoost))));
  }
  return boosted;
}

}  // namespace

QRectF jigsawPsdSlotClipRect(QSizeF size, double devicePixelRatio) {
  // The lower bound also keeps the divisions by k away from zero.
  const double k = std::clamp(devicePixelRatio, 0.5, 16.0);
  const QRectF whole(QPointF(0, 0), size);
  // Snapping can round outwards, so the result is cut back to the painting. For 100.3 by 50.6 at
  // ratio 2 the snapped corner is (100.5, 50.5) and the cut one (100.3, 50.5); the inset of 0.25
  // then leaves (0.25, 0.25) to (100.05, 50.25).
  QRectF clip = QRectF(QPointF(snapped(0, k), snapped(0, k)),
                       QPointF(snapped(size.width(), k), snapped(size.height(), k)))
                    .intersected(whole);
  if (clip.width() > 1 / k && clip.height() > 1 / k) clip.adjust(0.5 / k, 0.5 / k, -0.5 / k, -0.5 / k);
  if (clip.left() >= clip.right() || clip.top() >= clip.bottom()) return whole;
  return clip;
}

JigsawPsdTemplatePreview::JigsawPsdTemplatePreview(JigsawToolController& controller, DecodedImageCache& images,
                                                   FilePickers pickers, QWidget* parent)
    : JigsawPreviewView(controller, images, std::move(pickers), parent) {}

QSizeF JigsawPsdTemplatePreview::canvasSize() const {
  const PsdLayout* layout = psdOf(_controller.state());
  if (!layout) return {};
  // A side below 1 falls back to 1200 on its own, so a layout never yields an empty canvas.
  return QSizeF(layout->canvasWidth < 1 ? 1200 : layout->canvasWidth, layout->canvasHeight < 1 ? 1200 : layout->canvasHeight);
}

// While an automatic scale is wanted, the fit is computed here directly, so the frame already fits
// before the value is stored. The stored scale is a percentage: 45 means a factor of 0.45.
double JigsawPsdTemplatePreview::drawingScale() const {
  const JigsawToolState& state = _controller.state();
  const QSizeF canvas = canvasSize();
  if (canvas.isEmpty()) return 1;
  return state.needsAutoScale ? jigsawAutoScale(canvas.width(), canvas.height(), width(), height()) : state.scale / 100;
}

// Centred in the widget, then moved by the drag offset. A canvas of 1200 by 1800 at 0.3 is drawn
// 360 by 540, and in a widget of 800 by 600 it starts at (220, 30).
QRectF JigsawPsdTemplatePreview::canvas() const {
  const QSizeF drawn = canvasSize() * drawingScale();
  const QPointF drag = _controller.state().dragOffset;
  return QRectF(QPointF(width() / 2.0 - drawn.width() / 2 + drag.x(), height() / 2.0 - drawn.height() / 2 + drag.y()),
                drawn);
}

QRectF JigsawPsdTemplatePreview::slotRect(int index) const {
  const PsdLayout* layout = psdOf(_controller.state());
  if (!layout || index < 0 || index >= layout->slots.size()) return {};
  const double s = drawingScale();
  const QRectF& r = layout->slots[index].rect;
  // Slot rectangles are stored in canvas units. With the canvas at (220, 30) and a scale of 0.3, a
  // slot at (100, 200) sized 300 by 400 appears at (250, 90) sized 90 by 120.
  return QRectF(canvas().topLeft() + r.topLeft() * s, r.size() * s);
}

std::optional<QPoint> JigsawPsdTemplatePreview::actionsAt() const {
  const JigsawToolState& state = _controller.state();
  const QRectF slot = slotRect(state.currentIndex);
  // A negative index needs no test of its own, since slotRect() returns an empty rectangle for it.
  if (state.handsFreeMode || slot.isEmpty() || state.currentIndex >= state.photos.size()) return std::nullopt;
  return QPoint(int(slot.right() + 10), int(slot.top()));
}

namespace {

// The slot's image at `path`, loaded and prepared once; a missing file keeps what an earlier load gave.
template <typename Slots, typename Prepare>
const QImage* cachedSlotImage(Slots& cache, int index, const QString& path, Prepare prepare) {
  // The returned pointer leads into the hash and holds only until the next insertion there. Masks
  // and covers have separate hashes, so fetching a cover does not disturb the mask already held by
  // paintSlotPhoto().
  auto found = cache.find(index);
  if (found == cache.end() || found->path != path) {
    if (!QFileInfo::exists(path)) return found == cache.end() ? nullptr : &found->image;
    const QImage loaded(path);
    // An unreadable image is not cached, so the next paint tries it again.
    if (loaded.isNull()) return nullptr;
    found = cache.insert(index, {path, prepare(loaded)});
  }
  return &found->image;
}

}  // namespace

const QImage* JigsawPsdTemplatePreview::maskOf(int index, const QString& path) const {
  return cachedSlotImage(_masks, index, path, boostedMask);
}

const QImage* JigsawPsdTemplatePreview::coverOf(int index, const QString& path) const {
  // An empty path means no cover. It must not reach the cache, which would answer a path that
  // doesn't exist with the image loaded earlier for this index.
  if (path.isEmpty()) return nullptr;
  return cachedSlotImage(_covers, index, path, [](const QImage& cover) { return cover; });
}

void JigsawPsdTemplatePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kJigsawPreviewBackground);
  const JigsawToolState& state = _controller.state();
  const PsdLayout* layout = psdOf(state);
  if (!layout) return;
  scheduleAutoScale(jigsawAutoScale(canvasSize().width(), canvasSize().height(), width(), height()) * 100);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(canvas(), state.bgColor);
  paintBackground(painter);
  const int slots = int(layout->slots.size());
  // With five slots and three photos, slots 0 to 2 are painted here and 3 and 4 get the plus sign
  // below; photos beyond the last slot are not drawn.
  for (int i = 0; i < std::min<int>(slots, int(state.photos.size())); ++i) paintSlotPhoto(painter, i);
  // Hands-free mode shows the bare picture, without empty slot signs, selection, hover or drag
  // image.
  if (state.handsFreeMode) return;
  for (int i = int(state.photos.size()); i < slots; ++i) paintEmptySlot(painter, slotRect(i));
  if (state.currentIndex >= 0 && state.currentIndex < std::min<int>(slots, int(state.photos.size()))) {
    painter.setPen(QPen(kJigsawAccent, 3));
    painter.setBrush(Qt::NoBrush);
    // Moved out by half the pen width, so the outline surrounds the photo instead of covering its
    // edge.
    painter.drawRect(slotRect(state.currentIndex).adjusted(-1.5, -1.5, 1.5, 1.5));
  }
  if (state.hoveredCellIndex && !slotRect(*state.hoveredCellIndex).isEmpty()) {
    QColor fill = kJigsawAccent;
    fill.setAlphaF(0.1);
    painter.setPen(QPen(kJigsawAccent, 2));
    painter.setBrush(fill);
    painter.drawRect(slotRect(*state.hoveredCellIndex));
  }
  // Painted last to lie over everything. dragStep() stores the position in global coordinates,
  // hence the mapping back.
  if (state.dragSourceIndex && state.dragMousePosition && *state.dragSourceIndex < state.photos.size())
    paintJigsawDragImage(painter, state, *state.dragSourceIndex, displayPhoto(*state.dragSourceIndex),
                         mapFromGlobal(*state.dragMousePosition));
}

// Needs a selected PSD template; paintEvent() has already returned when there is none.
void JigsawPsdTemplatePreview::paintBackground(QPainter& painter) const {
  const PsdLayout* layout = psdOf(_controller.state());
  const QRectF box = canvas();
  const QImage preview = QFileInfo::exists(layout->previewPath) ? QImage(layout->previewPath) : QImage();
  if (preview.isNull()) return painter.fillRect(box, QColor(255, 255, 255, 26));
  // The smaller ratio keeps the whole preview visible: 600 by 600 in a box of 360 by 540 is drawn
  // 360 by 360, with 90 free above and below.
  const double k = std::min(box.width() / preview.width(), box.height() / preview.height());
  const QSizeF drawn(preview.width() * k, preview.height() * k);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), preview);
  painter.restore();
}

// The index must be valid for both the slots and the photos, as the loop in paintEvent() ensures.
void JigsawPsdTemplatePreview::paintSlotPhoto(QPainter& painter, int index) const {
  const JigsawToolState& state = _controller.state();
  const QRectF box = slotRect(index);
  const PsdPhotoSlot& psdSlot = psdOf(state)->slots[index];
  const QImage* mask = maskOf(index, psdSlot.maskPath);
  const std::optional<QImage> photo = displayPhoto(index);
  if (!mask || !photo || photo->isNull() || box.isEmpty()) return painter.fillRect(box, QColor(255, 255, 255, 20));
  // The slot is painted on its own layer, so that the mask cuts only the photo.
  const double ratio = devicePixelRatioF();
  // Sized in device pixels and rounded up, so no partial pixel is lost: a width of 90.4 at ratio
  // 1.5 needs 136. With the ratio set on the image, the painting below can use logical units.
  QImage layer(QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
               QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, and those outside the clip are never painted.
  layer.fill(Qt::transparent);
  {
    QPainter slot(&layer);
    slot.setClipRect(jigsawPsdSlotClipRect(box.size(), ratio));
    QPainterPath whole;
    whole.addRect(QRectF(QPointF(), box.size()));
    paintJigsawCellPhoto(slot, state, index, photo, QRectF(QPointF(), box.size()), whole);
    // The template's layers above the slot stay over the photo, as in the export.
    if (const QImage* cover = coverOf(index, psdSlot.coverPath))
      slot.drawImage(QRectF(QPointF(), box.size()), *cover);
    // Keeps what is on the layer in proportion to the mask's alpha and ignores the mask's colours.
    // It has to come after photo and cover, because it cuts only what is already there.
    slot.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    slot.drawImage(QRectF(QPointF(), box.size()), *mask);
  }
  painter.drawImage(box.topLeft(), layer);
}

void JigsawPsdTemplatePreview::paintEmptySlot(QPainter& painter, const QRectF& box) const {
  painter.fillRect(box, QColor(0, 0, 0, 38));
  // A slot of 80 by 160 gives arms of 10, so a sign 20 across with a stroke of 2.
  const double arm = std::min(box.width(), box.height()) / 8;
  painter.save();
  painter.setPen(QPen(QColor(255, 255, 255, 153), std::max(1.5, arm / 5), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(box.center() - QPointF(arm, 0), box.center() + QPointF(arm, 0));
  painter.drawLine(box.center() - QPointF(0, arm), box.center() + QPointF(0, arm));
  painter.restore();
}

// Where slots overlap, the one with the lowest index is taken.
std::optional<int> JigsawPsdTemplatePreview::slotAt(QPointF point) const {
  const PsdLayout* layout = psdOf(_controller.state());
  if (!layout) return std::nullopt;
  for (int i = 0; i < layout->slots.size(); ++i)
    if (slotRect(i).contains(point)) return i;
  return std::nullopt;
}

void JigsawPsdTemplatePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<int> slot = slotAt(event->position());
  const bool photo = slot && *slot < _controller.state().photos.size();
  // Only a slot with a photo becomes the target. An empty slot sets the flag after it instead, and
  // a press beside the slots sets neither, so moving then has an effect only in hands-free mode.
  _gesture = JigsawPreviewGesture{event->position(), event->position(), photo ? slot : std::nullopt, slot && !photo, false};
}

void JigsawPsdTemplatePreview::mouseMoveEvent(QMouseEvent* event) {
  const JigsawToolState& state = _controller.state();
  if (state.dragSourceIndex) {
    const std::optional<int> over = slotAt(event->position());
    // Only another slot that holds a photo is offered for the swap; the source itself and empty
    // slots clear the hover.
    _controller.updateHoveredCellIndex(over && *over < state.photos.size() && over != state.dragSourceIndex ? over : std::nullopt);
  }
  if (!_gesture || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF delta = event->position() - _gesture->lastAt;
  // Updated before the threshold test, so movement made below the threshold is dropped and the
  // photo doesn't jump when the drag begins.
  _gesture->lastAt = event->position();
  if (state.handsFreeMode) return _controller.updateDragOffset(delta);
  if (!_gesture->target) return;
  if (!_gesture->dragging) {
    // The distance adds both directions: 6 across and 5 down count as 11. Below the limit the
    // press can still be a plain click.
    if ((event->position() - _gesture->pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    _gesture->dragging = true;
    _controller.changeIndex(*_gesture->target);
  }
  dragStep(event->position(), delta);
}

// Needs a gesture with a target. The mouse position is passed on first, so it is known to
// paintEvent() when a swap starts.
void JigsawPsdTemplatePreview::dragStep(QPointF at, QPointF delta) {
  const int index = *_gesture->target;
  _controller.updateDragMousePosition(mapToGlobal(at));
  // A swap stays a swap: moving back into the slot does not resume panning.
  if (_controller.state().dragSourceIndex) return;
  const QRectF box = slotRect(index);
  if (!box.contains(at)) return _controller.startDragSwap(index);
  _controller.setImageCellOffset(index, jigsawPannedOffset(_controller.state(), index, box.size(), delta));
}
