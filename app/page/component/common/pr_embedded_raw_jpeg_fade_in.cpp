/*
 * Loads a preview in a coroutine and shows it in a child image widget. _load clears the old
 * result, raises the generation number and starts _fetch, which builds the image only if its
 * number is still the newest. State changes go through _setState, which switches the ring, lays
 * out the children, repaints and emits the signal. Only the failed state is painted by this widget
 * itself.
 */
#include "page/component/common/pr_embedded_raw_jpeg_fade_in.h"

#include <QPainter>
#include <QPointer>

#include <exception>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/progress_ring.h"
#include "utils/drop_import_paths.h"

namespace {

constexpr int kRingStroke = 2;

// A picture frame with a crack across it, in a square of `side`.
void paintBrokenPictureGlyph(QPainter& painter, QPointF centre, double side) {
  // The frame is 0.8 as high as it is wide: a side of 20 gives 20 by 16 around the centre.
  const QRectF frame(centre - QPointF(side / 2, side / 2 * 0.8), QSizeF(side, side * 0.8));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(frame, 2, 2);
  painter.drawLine(QPointF(frame.left() + side * 0.15, frame.bottom() - side * 0.2),
                   QPointF(frame.center().x(), frame.center().y()));
  painter.drawLine(QPointF(frame.center().x(), frame.center().y()),
                   QPointF(frame.right() - side * 0.15, frame.top() + side * 0.2));
}

}  // namespace

PrEmbeddedRawJpegFadeIn::PrEmbeddedRawJpegFadeIn(PrEmbeddedRawJpegInputs inputs, Extract extract, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _extractJpeg(std::move(extract)) {
  _ring = new ProgressRing(this);
  _ring->setStrokeWidth(kRingStroke);
  _ring->setFixedSize(kRingSide, kRingSide);
  _applyBox();
  // Comes after the ring is made, because _setState uses it. A signal emitted during this call
  // precedes any connection, so a new owner must read state().
  _load();
}

PrEmbeddedRawJpegFadeIn::~PrEmbeddedRawJpegFadeIn() = default;

void PrEmbeddedRawJpegFadeIn::setInputs(PrEmbeddedRawJpegInputs inputs) {
  // Compared before the move below overwrites the old inputs.
  const bool reload = inputs.path != _inputs.path || inputs.cacheWidth != _inputs.cacheWidth;
  _inputs = std::move(inputs);
  _applyBox();
  if (reload) {
    _load();
  } else if (_image) {
    _image->setFit(_inputs.fit);
  }
}

QSize PrEmbeddedRawJpegFadeIn::sizeHint() const {
  return QSize(static_cast<int>(_inputs.width.value_or(kRingSide)), static_cast<int>(_inputs.height.value_or(kRingSide)));
}

void PrEmbeddedRawJpegFadeIn::_applyBox() {
  // Lifts an earlier fixed size first; otherwise a box whose width or height is now unset would
  // keep the old one.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (_inputs.width) setFixedWidth(static_cast<int>(*_inputs.width));
  if (_inputs.height) setFixedHeight(static_cast<int>(*_inputs.height));
  updateGeometry();
}

void PrEmbeddedRawJpegFadeIn::_load() {
  // Raised before the early return too, so a fetch still under way cannot replace the failed state
  // with its picture.
  const std::uint64_t generation = ++_generation;
  _bytes.reset();
  _image.reset();
  if (!isCameraRawPath(_inputs.path) || !_extractJpeg) {
    _setState(State::Failed);
    return;
  }
  _setState(State::Loading);
  _loads.keep(_fetch(_inputs.path, generation));
}

QCoro::Task<> PrEmbeddedRawJpegFadeIn::_fetch(QString path, std::uint64_t generation) {
  // The widget may be destroyed during the await. The path is a by-value parameter, so it stays
  // alive in the coroutine's frame.
  QPointer<PrEmbeddedRawJpegFadeIn> self(this);
  std::optional<QByteArray> bytes;
  try {
    bytes = co_await _extractJpeg(path);
  } catch (const std::exception&) {
    // A failed read becomes an empty optional, so it passes the same staleness test as a result
    // before it may set Failed.
    bytes.reset();
  }
  // The pointer is tested first, since _generation is itself a member. If a second load raises the
  // number from 1 to 2, the first fetch returns with 1 and ends here.
  if (!self || generation != _generation) co_return;
  if (!bytes || bytes->isEmpty()) {
    _setState(State::Failed);
    co_return;
  }
  _bytes = std::make_shared<const QByteArray>(std::move(*bytes));
  // A cacheWidth of 0 or less is passed on as no width.
  auto created = FadeInImageWidget::create(
      FadeInImageSource{.bytes = _bytes, .cacheWidth = _inputs.cacheWidth > 0 ? std::optional(_inputs.cacheWidth) : std::nullopt},
      _inputs.fit);
  if (!created) {
    _setState(State::Failed);
    co_return;
  }
  _image = std::move(*created);
  _image->setParent(this);
  // A child given to a parent that is already visible stays hidden until it is shown. Its geometry
  // follows from _setState.
  _image->show();
  _setState(State::Shown);
}

void PrEmbeddedRawJpegFadeIn::_setState(State state) {
  _state = state;
  _ring->setVisible(state == State::Loading);
  _layoutChildren();
  update();
  Q_EMIT stateChanged();
}

void PrEmbeddedRawJpegFadeIn::_layoutChildren() {
  _ring->move((width() - kRingSide) / 2, (height() - kRingSide) / 2);
  if (_image) _image->setGeometry(rect());
}

void PrEmbeddedRawJpegFadeIn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutChildren();
}

void PrEmbeddedRawJpegFadeIn::paintEvent(QPaintEvent*) {
  if (_state != State::Failed) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(255, 255, 255, 26));
  painter.setPen(QPen(QColor(255, 255, 255, 89), 1.5));
  paintBrokenPictureGlyph(painter, QRectF(rect()).center(), kGlyphSize);
}
