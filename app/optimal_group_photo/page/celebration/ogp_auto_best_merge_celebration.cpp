/*
 * Paints a timed overlay in which the thumbnails fly to the preview, whirl, flash and give way to
 * the fused picture. It first measures the boxes through the layout callbacks, one attempt per
 * frame, and starts its clock only when the preview and at least one thumbnail have a place. From
 * then on each tick asks for a repaint, and the progress from 0 to 1 selects the phases that
 * paintEvent draws. Once _finished is set, ticking and painting stop and onFinished cannot run
 * again.
 */
#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optimal_group_photo/page/celebration/ogp_celebration_geometry.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "page/component/common/app_style.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/image_fit.h"

namespace {

constexpr qint64 kTickMs = 16;
constexpr int kThumbDecodeWidth = 240;
constexpr int kFusedDecodeWidth = 1600;
const QColor kGreen(0x00, 0xE6, 0x4B);

// A soft shadow: a few widening rounded rectangles whose opacities add up to `opacity`.
void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, QColor colour, double opacity, double blur) {
  if (opacity <= 0) return;
  constexpr int kRings = 4;
  painter.save();
  painter.setPen(Qt::NoPen);
  for (int i = kRings; i >= 1; --i) {
    // A blur of 14 gives rings 7, 5.25, 3.5 and 1.75 pixels wider on each side. They overlap, so
    // the shadow is densest near the box and fades outwards.
    const double spread = blur * i / kRings / 2;
    colour.setAlphaF(std::clamp(opacity / kRings, 0.0, 1.0));
    painter.setBrush(colour);
    painter.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread), radius + spread, radius + spread);
  }
  painter.restore();
}

void paintRoundedImage(QPainter& painter, const QImage& image, const QRectF& box, double radius, ImageFit fit) {
  painter.save();
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  // Intersecting keeps a clip that is already set; the new one trims the parts of a Cover fit that
  // reach past the rounded box.
  painter.setClipPath(clip, Qt::IntersectClip);
  painter.drawImage(fittedRect(image.size(), box, fit), image);
  painter.restore();
}

}  // namespace

std::optional<QRectF> ogpWidgetBoxIn(const QWidget* widget, const QWidget* stack) {
  if (widget == nullptr || stack == nullptr || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
    return std::nullopt;
  // Both corners are mapped to the shared window and subtracted, so the widget need not be a child
  // of the stack: 300,200 against a stack at 100,50 gives 200,150. Both must belong to the same
  // window.
  return QRectF(QPointF(widget->mapTo(stack->window(), QPoint(0, 0)) - stack->mapTo(stack->window(), QPoint(0, 0))),
                QSizeF(widget->size()));
}

std::optional<QRectF> ogpViewportBoxIn(const QAbstractItemView* view, const QRect& item, const QWidget* stack) {
  if (view == nullptr || stack == nullptr || !view->viewport()->isVisible()) return std::nullopt;
  // No value means the view cannot be measured, while an empty rect means the item is scrolled out
  // of sight.
  if (item.isEmpty() || !view->viewport()->rect().intersects(item)) return QRectF();
  const QPoint offset = view->viewport()->mapTo(stack->window(), item.topLeft()) - stack->mapTo(stack->window(), QPoint(0, 0));
  return QRectF(QPointF(offset), QSizeF(item.size()));
}

OgpAutoBestMergeCelebration::OgpAutoBestMergeCelebration(OgpCelebrationInputs inputs, OgpCelebrationDeps deps,
                                                         QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _deps(std::move(deps)) {
  // The overlay lies over a working page, so clicks pass through to the widgets below and the
  // focus stays where it is.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  // A cache passed in stays the caller's and must outlive this widget; otherwise the widget owns
  // one.
  if (_deps.images == nullptr) {
    _ownImages = std::make_unique<DecodedImageCache>();
    _deps.images = _ownImages.get();
  }
  // A painter that finds no decoded image skips it, so the arrival of one has to trigger another
  // paint.
  connect(_deps.images, &DecodedImageCache::imageReady, this, [this] { update(); });
  _fusedPath = ogpFusedPreviewPath(_inputs.projectFolder, _inputs.baseImageId);
  // Looked up once here; a fused file written later does not appear in this run.
  _fusedExists = QFileInfo::exists(_fusedPath);
  _afterFrame([this] { _measure(0); });
}

OgpAutoBestMergeCelebration::~OgpAutoBestMergeCelebration() { *_alive = false; }

void OgpAutoBestMergeCelebration::_afterFrame(std::function<void()> callback) {
  // The injected scheduler knows nothing of this widget's lifetime. The weak pointer lets a
  // callback that arrives after destruction do nothing instead of reaching freed members.
  std::weak_ptr<bool> alive = _alive;
  auto guarded = [alive, callback = std::move(callback)] {
    if (auto held = alive.lock(); held && *held) callback();
  };
  if (_deps.afterFrame) {
    _deps.afterFrame(std::move(guarded));
  } else {
    QTimer::singleShot(0, this, std::move(guarded));
  }
}

void OgpAutoBestMergeCelebration::_measure(int attempt) {
  _attempts = attempt + 1;
  if (!isVisible() || _finished) return;
  const std::optional<QRectF> preview = _inputs.layout.previewBox ? _inputs.layout.previewBox() : std::nullopt;
  if (!preview) {
    _retryOrFinish(attempt);
    return;
  }
  std::vector<QRectF> thumbs;
  thumbs.reserve(static_cast<std::size_t>(_inputs.thumbPaths.size()));
  bool anyMeasured = false;
  for (int i = 0; i < _inputs.thumbPaths.size(); ++i) {
    const std::optional<QRectF> box = _inputs.layout.thumbBox ? _inputs.layout.thumbBox(i) : std::nullopt;
    // A thumbnail without a box keeps an empty rect in its place, so that indices into _thumbs and
    // thumbPaths stay the same.
    thumbs.push_back(box.value_or(QRectF()));
    anyMeasured = anyMeasured || !thumbs.back().isEmpty();
  }
  // One visible thumbnail is enough to go on; the others are left out when painting.
  if (!anyMeasured) {
    _retryOrFinish(attempt);
    return;
  }
  _target = ogpCelebrationTargetRect(*preview);
  _thumbs = std::move(thumbs);
  update();
  _maybeNotifyMeasured();
  // The start waits one more frame after onMeasured, and the state is checked again because the
  // overlay may be hidden or finished by then.
  _afterFrame([this] {
    if (isVisible() && !_finished) _start();
  });
}

void OgpAutoBestMergeCelebration::_retryOrFinish(int attempt) {
  // Attempts count from 0, so a limit of 3 would allow four measurements before the celebration
  // ends without having been shown.
  if (attempt >= kMaxMeasureAttempts) {
    _finish();
    return;
  }
  _afterFrame([this, attempt] { _measure(attempt + 1); });
}

void OgpAutoBestMergeCelebration::_start() {
  _startedAtMs = _deps.clock->monotonicMs();
  _tick();
}

// Stays 0 when the overlay finished without ever starting, because the start time is checked
// first. Halfway through kDurationMs it is 0.5, and a late tick is clamped to 1.
double OgpAutoBestMergeCelebration::progress() const {
  if (!_startedAtMs) return 0;
  if (_finished) return 1;
  return std::clamp(static_cast<double>(_deps.clock->monotonicMs() - *_startedAtMs) / kDurationMs, 0.0, 1.0);
}

void OgpAutoBestMergeCelebration::_tick() {
  update();
  if (progress() >= 1) {
    _finish();
    return;
  }
  // Each tick schedules the next, and progress comes from the clock rather than a tick count, so
  // slow frames are skipped and the length stays the same.
  _ticker = _deps.clock->singleShot(kTickMs, [this] { _tick(); });
}

void OgpAutoBestMergeCelebration::_maybeNotifyMeasured() {
  if (_measured) return;
  _measured = true;
  if (_inputs.onMeasured) _inputs.onMeasured();
}

void OgpAutoBestMergeCelebration::_finish() {
  if (_finished) return;
  // Set before the callback runs, so that a call coming back into this method returns at once.
  _finished = true;
  _ticker.reset();
  update();
  if (_inputs.onFinished) _inputs.onFinished();
}

std::optional<QImage> OgpAutoBestMergeCelebration::_image(const QString& path, int decodeWidth) const {
  std::optional<QImage> image = _deps.images->image(path, QSize(decodeWidth, 0));
  // A null image is treated like one not yet decoded, which leaves the painters a single case to
  // skip.
  if (image && image->isNull()) return std::nullopt;
  return image;
}

void OgpAutoBestMergeCelebration::paintEvent(QPaintEvent*) {
  // Nothing is drawn, not even the dimming, until both the measurement and the start are done.
  if (!_target || !_startedAtMs || _finished) return;
  const double t = progress();
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(ogpCelebrationDimOpacity(t))));
  const QRectF slot = ogpCelebrationFlyEndSlot(*_target);
  // The phases may overlap, so their order is the stacking order: dimming lowest, caption on top.
  if (ogpCelebrationFlightShown(t)) _paintFlying(painter, t, slot);
  if (ogpCelebrationWhirlShown(t)) _paintWhirl(painter, t, slot);
  if (ogpCelebrationBlastShown(t)) _paintBlast(painter, t);
  if (ogpCelebrationMergedShown(t) && _fusedExists) _paintMerged(painter, t);
  _paintCaption(painter, t);
}

void OgpAutoBestMergeCelebration::_paintFlying(QPainter& painter, double t, const QRectF& slot) const {
  for (int i = 0; i < static_cast<int>(_thumbs.size()); ++i) {
    const std::optional<OgpFlyingThumb> flying = ogpCelebrationFlyingThumb(i, t, _thumbs[static_cast<std::size_t>(i)], slot);
    if (!flying) continue;
    const std::optional<QImage> image = _image(_inputs.thumbPaths[i], kThumbDecodeWidth);
    if (!image) continue;
    painter.save();
    // The box is centred on the origin, so scaling and tilting turn about the thumbnail's middle
    // before it is moved into place. The tilt is in radians: pi/6 becomes 30 degrees.
    painter.translate(flying->centre);
    painter.rotate(flying->tilt * 180 / std::numbers::pi);
    painter.scale(flying->scaleX, flying->scaleY);
    painter.setOpacity(flying->opacity);
    const QRectF box(QPointF(-flying->size.width() / 2, -flying->size.height() / 2), flying->size);
    // The shadow follows the lift: at 1 it lies 4 pixels lower with a blur of 14, at 0 it is not
    // drawn.
    paintSoftShadow(painter, box.translated(0, 4 * flying->lift), 6, Qt::black, 0.28 * flying->lift, 14 * flying->lift);
    paintRoundedImage(painter, *image, box, 6, ImageFit::Cover);
    painter.restore();
  }
}

void OgpAutoBestMergeCelebration::_paintWhirl(QPainter& painter, double t, const QRectF& slot) const {
  const double x = ogpCelebrationWhirlX(t);
  const double envelope = ogpCelebrationWhirlEnvelope(x);
  if (envelope <= 0) return;
  const QPointF centre = _target->center();
  const double w = slot.width();
  painter.save();
  painter.setOpacity(std::clamp(envelope, 0.0, 1.0));
  if (x > 0.42) {
    QRadialGradient glow(centre, 1.2 * w);
    glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.5 * x)));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.save();
    // setOpacity replaces the current value, so the envelope is multiplied in by hand. The glow
    // starts from nothing at x = 0.42 and reaches half of the envelope at 0.71.
    painter.setOpacity(painter.opacity() * std::clamp((x - 0.42) / 0.58, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 1.2 * w, 1.2 * w);
    painter.restore();
  }
  const int count = static_cast<int>(_inputs.thumbPaths.size());
  for (int i = 0; i < count && i < static_cast<int>(_thumbs.size()); ++i) {
    // Thumbnails without a box are skipped, but the tile still gets the original index and the
    // full count.
    if (_thumbs[static_cast<std::size_t>(i)].isEmpty()) continue;
    const std::optional<QImage> image = _image(_inputs.thumbPaths[i], kThumbDecodeWidth);
    if (!image) continue;
    const OgpWhirlTile tile = ogpCelebrationWhirlTile(i, count, x, w, centre);
    painter.save();
    painter.translate(tile.centre);
    painter.rotate(tile.rotation * 180 / std::numbers::pi);
    const QRectF box(-tile.side / 2, -tile.side / 2, tile.side, tile.side);
    paintSoftShadow(painter, box, 6, kGreen, 0.38 * x, 16 * x);
    paintRoundedImage(painter, *image, box, 6, ImageFit::Cover);
    painter.restore();
  }
  painter.restore();
}

void OgpAutoBestMergeCelebration::_paintBlast(QPainter& painter, double t) const {
  const double q = ogpCelebrationBlastStrength(t);
  if (q <= 0) return;
  const double radius = 0.25 * _target->width();
  QRadialGradient flash(_target->center(), radius);
  QColor inner = kGreen;
  inner.setAlphaF(static_cast<float>(std::clamp(0.32 * q, 0.0, 1.0)));
  QColor outer = kGreen;
  outer.setAlpha(0);
  flash.setColorAt(0, inner);
  flash.setColorAt(1, outer);
  painter.save();
  // The strength acts twice, in the gradient and here: the centre's alpha is about 0.083 at
  // strength 1 but only 0.021 at 0.5.
  painter.setOpacity(std::clamp(0.26 * q, 0.0, 1.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(flash);
  painter.drawEllipse(_target->center(), radius, radius);
  painter.restore();
}

void OgpAutoBestMergeCelebration::_paintMerged(QPainter& painter, double t) const {
  const std::optional<QImage> image = _image(_fusedPath, kFusedDecodeWidth);
  if (!image) return;
  const double f = ogpCelebrationMergedFill(t);
  const QRectF frame = ogpCelebrationMergedFrame(*_target, t);
  // The frame is first reduced to the picture's own proportions, so the shadow and the rounded
  // corners follow the picture and Fill does not distort it.
  const QRectF picture = fittedRect(image->size(), frame, ImageFit::Contain);
  // The corners tighten from 10 to 6 pixels as the fill goes from 0 to 1.
  const double radius = 10 - 4 * f;
  painter.save();
  painter.setOpacity(ogpCelebrationMergedOpacity(t));
  paintSoftShadow(painter, picture.translated(0, 8 * f), radius, Qt::black, 0.4 * f, 24 * f);
  paintRoundedImage(painter, *image, picture, radius, ImageFit::Fill);
  painter.restore();
}

void OgpAutoBestMergeCelebration::_paintCaption(QPainter& painter, double t) const {
  const double opacity = ogpCelebrationCaptionOpacity(t);
  if (opacity <= 0) return;
  painter.save();
  painter.setOpacity(opacity);
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(app_style::kSecondaryText));
  painter.drawText(ogpCelebrationCaptionRect(*_target), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("正在融合最佳合照…"));
  painter.restore();
}
