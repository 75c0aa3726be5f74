/*
 * Shows one group photo with its faces and turns pointer events into hover, edit and delete. The
 * layer holds the inputs and does the hit testing, a child photo widget shows the decoded image,
 * and the Overlay child above it paints dimming, row lines, labels and boxes from the layer's
 * state. setInputs is the way in for new data: it starts a decode or reverses the line animation
 * where needed and then repaints the overlay. Decoding finishes asynchronously, so its handler
 * checks a generation number before touching the photo.
 */
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "group_photo_roster/page/preview/gpr_face_overlay_geometry.h"
#include "group_photo_roster/page/preview/gpr_face_overlay_painter.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/fade_in_image_decode.h"
#include "page/component/common/fade_in_image_widget.h"

namespace {

// _faces() returns a reference, so the case without a list needs an empty one that outlives the
// call.
const std::vector<GprGroupFace> kNoFaces;

}  // namespace

// Draws above the photo; the layer itself takes the pointer.
class GprGroupPhotoImageLayer::Overlay final : public QWidget {
 public:
  explicit Overlay(GprGroupPhotoImageLayer& layer) : QWidget(&layer), _layer(layer) {
    // Without this the overlay, which covers the whole layer, would take the moves and presses
    // that the layer hit-tests.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  // The order sets what covers what: the dimming darkens the photo alone, the lines lie on top of
  // it, and labels and boxes come last so that they stay bright and readable.
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const GprImageLayerInputs& in = _layer._inputs;
    // Drawn in photo pixels, whatever size the viewport gives the layer.
    const double sx = width() / static_cast<double>(std::max(1, in.imageWidth));
    // The photo size is kept at 1 or more to avoid dividing by 0. A 4000 pixel wide photo in a
    // layer 1000 wide gives a horizontal scale of 0.25.
    const double sy = height() / static_cast<double>(std::max(1, in.imageHeight));
    painter.scale(sx, sy);
    const QSizeF imageSize(in.imageWidth, in.imageHeight);
    // The event's rectangle is in widget pixels, while the faces are tested in photo pixels: at a
    // scale of 0.25, x 100 and width 50 become 400 and 200.
    const QRectF exposed(event->rect().x() / sx, event->rect().y() / sy, event->rect().width() / sx,
                         event->rect().height() / sy);
    const bool active = _layer.rowConnectUiActive();
    if (active) {
      const double progress = _layer.rowConnectProgress();
      // The dimming follows the eased progress: alpha 158 at 1 (255 * 0.62, rounded) and 79 at
      // 0.5.
      painter.fillRect(QRectF(QPointF(0, 0), imageSize),
                       QColor(0, 0, 0, static_cast<int>(std::lround(255 * kDimOpacity * progress))));
      paintGprRowConnectLines(painter, _rowLines(), gprRowLineWidth(in.viewportScale), progress);
    }
    paintGprFaceOverlay(painter,
                        GprFaceOverlayInputs{.faces = &_layer._faces(),
                                             .hasIdImages = in.hasIdImages,
                                             .viewportScale = in.viewportScale,
                                             .imageSize = imageSize,
                                             .hoveredFaceId = _layer._hoveredFaceId,
                                             .rowLinesActive = active,
                                             .exposed = exposed,
                                             .stamps = &_stamps},
                        _labels());
  }

 private:
  // Laid out again only when the faces, the scale's font or the photo's size changed, not on every pan.
  const GprFaceLabels& _labels() {
    const GprImageLayerInputs& in = _layer._inputs;
    const GprFaceOverlayMetrics metrics = gprFaceOverlayMetrics(in.viewportScale);
    const QSizeF imageSize(in.imageWidth, in.imageHeight);
    // The list is recognised by its address, not its contents. Changed faces must arrive as a new
    // vector; editing the old one in place would leave the old labels and lines on screen.
    const void* faces = in.faces.get();
    if (!_labelsFor || _labelsFor->faces != faces || _labelsFor->fontSize != metrics.fontSize ||
        _labelsFor->imageSize != imageSize) {
      _labelCache = gprFaceLabels(_layer._faces(), metrics, imageSize);
      _labelsFor = LabelKey{faces, metrics.fontSize, imageSize};
    }
    return _labelCache;
  }
  const std::vector<GprRowLine>& _rowLines() {
    const void* faces = _layer._inputs.faces.get();
    if (!_linesFor || *_linesFor != faces) {
      _lineCache = gprRowConnectLines(_layer._faces());
      _linesFor = faces;
    }
    return _lineCache;
  }

  struct LabelKey {
    const void* faces;
    double fontSize;
    QSizeF imageSize;
  };
  std::optional<LabelKey> _labelsFor;
  GprFaceLabels _labelCache;
  // An optional around the pointer tells "not worked out yet" from "worked out for no list", where
  // the pointer itself is null.
  std::optional<const void*> _linesFor;
  std::vector<GprRowLine> _lineCache;
  GprRoundedRectStamps _stamps;
  GprGroupPhotoImageLayer& _layer;
};

GprGroupPhotoImageLayer::GprGroupPhotoImageLayer(GprImageLayerInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _menu(std::make_unique<AppFlyoutController>()) {
  // Qt reports moves without a pressed button only with tracking on, and the hover depends on
  // those moves.
  setMouseTracking(true);
  resize(std::max(1, _inputs.imageWidth), std::max(1, _inputs.imageHeight));
  _rowConnect = new QVariantAnimation(this);
  _rowConnect->setDuration(kRowConnectMs);
  _rowConnect->setStartValue(0.0);
  _rowConnect->setEndValue(1.0);
  if (_inputs.showRowConnectLines) {
    // Already on: shown whole at once.
    _rowConnect->setCurrentTime(kRowConnectMs);
  }
  // Connected only after the start state is set: setCurrentTime above can already emit
  // valueChanged, and _overlay does not exist until the end of this constructor.
  connect(_rowConnect, &QVariantAnimation::valueChanged, this, [this] { _overlay->update(); });
  _decodePhoto();
  _overlay = new Overlay(*this);
  _overlay->setGeometry(rect());
}

GprGroupPhotoImageLayer::~GprGroupPhotoImageLayer() {
  _menu->dismissIfOpen();
  // Cuts the finished handler off, so no result reaches a layer that is being destroyed. The
  // decoding itself is not cancelled.
  _decoding.disconnect(this);
}

const std::vector<GprGroupFace>& GprGroupPhotoImageLayer::_faces() const {
  return _inputs.faces ? *_inputs.faces : kNoFaces;
}

void GprGroupPhotoImageLayer::setInputs(GprImageLayerInputs inputs) {
  // Both comparisons need the old inputs, so they come before the move below.
  const bool photoChanged = inputs.imagePath != _inputs.imagePath || inputs.imageWidth != _inputs.imageWidth ||
                            inputs.imageHeight != _inputs.imageHeight;
  const bool linesSwitched = inputs.showRowConnectLines != _inputs.showRowConnectLines;
  _inputs = std::move(inputs);
  if (photoChanged) _decodePhoto();
  if (linesSwitched) {
    // From wherever the animation stands, towards the new state.
    const int at = _rowConnect->currentTime();
    // Starting a stopped animation rewinds it to 0 forwards or to its full duration backwards,
    // which is why the saved time is set again after start. Switched off at 300 of 420 ms, it
    // would otherwise jump to 420 before shrinking; this way it runs back from 300.
    _rowConnect->stop();
    _rowConnect->setDirection(_inputs.showRowConnectLines ? QAbstractAnimation::Forward
                                                          : QAbstractAnimation::Backward);
    _rowConnect->start();
    _rowConnect->setCurrentTime(at);
  }
  if (_hoveredFaceId) {
    const auto& faces = _faces();
    if (std::none_of(faces.begin(), faces.end(), [this](const GprGroupFace& f) { return f.id == *_hoveredFaceId; }))
      _hoveredFaceId.reset();
  }
  _overlay->update();
}

bool GprGroupPhotoImageLayer::rowConnectUiActive() const {
  if (_inputs.showRowConnectLines) return true;
  // Switched off: active until the reverse run has brought the value back to 0.
  return _rowConnect->direction() == QAbstractAnimation::Backward && _rowConnect->currentValue().toDouble() > 0;
}

double GprGroupPhotoImageLayer::rowConnectProgress() const {
  static const QEasingCurve easeOut(QEasingCurve::OutCubic);
  // The animation's value runs linearly and is eased here, so half the time already gives 1 -
  // 0.5^3 = 0.875 of the length. The reverse run passes through the same curve backwards.
  return easeOut.valueForProgress(std::min(std::max(_rowConnect->currentValue().toDouble(), 0.0), 1.0));
}

// Starts a decode for the current inputs, so _inputs must already hold the new path and size. The
// counter marks earlier requests as out of date.
void GprGroupPhotoImageLayer::_decodePhoto() {
  const int generation = ++_decodeGeneration;
  const QSize decodeSize = gprGroupPhotoDecodeSize(QSize(_inputs.imageWidth, _inputs.imageHeight));
  FadeInImageSource source{.filePath = _inputs.imagePath, .cacheWidth = decodeSize.width(),
                           .cacheHeight = decodeSize.height()};
  // Every call connects a new handler; without this the old ones would pile up and run again for
  // each later photo.
  _decoding.disconnect(this);
  _decoding.setFuture(decodeFadeInImageOffThread(source));
  connect(&_decoding, &QFutureWatcher<QImage>::finished, this, [this, generation] {
    if (generation != _decodeGeneration) return;  // an earlier photo's late answer
    QImage image = _decoding.result();
    if (image.isNull()) return;  // unreadable: the faces are still drawn on an empty area
    auto decoded = std::make_shared<const QImage>(std::move(image));
    if (!_photo) {
      auto created = FadeInImageWidget::create(FadeInImageSource{.decoded = decoded}, ImageFit::Fill);
      if (!created) return;
      // Ownership passes to the widget tree through setParent on the next line.
      _photo = created->release();
      _photo->setParent(this);
      _photo->setAttribute(Qt::WA_TransparentForMouseEvents);
      _photo->setDrawnFromLevels(true);  // zoomed at every wheel step
      // The photo widget is created after the overlay and would lie above it, hiding labels and
      // boxes. setParent also hides a widget, hence the show that follows.
      _photo->lower();
      _photo->show();
    } else {
      (void)_photo->setSource(FadeInImageSource{.decoded = decoded});
    }
    // Uses the layer's present size, which the viewport may have changed while the photo was being
    // decoded.
    _photo->setGeometry(rect());
  });
}

// Uses the photo's full size, not the reduced size it is decoded at: x 250 in a layer 1000 wide
// over a 4000 pixel photo is 1000.
QPointF GprGroupPhotoImageLayer::toImagePixels(QPointF point) const {
  return QPointF(point.x() * std::max(1, _inputs.imageWidth) / std::max(1, width()),
                 point.y() * std::max(1, _inputs.imageHeight) / std::max(1, height()));
}

void GprGroupPhotoImageLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Either child may still be missing: the overlay during construction, the photo until its first
  // decode succeeds.
  if (_overlay) _overlay->setGeometry(rect());
  if (_photo) _photo->setGeometry(rect());
}

// Tests the same squares the overlay draws, but not the label plates. The face is returned as a
// copy, so it stays valid when a callback replaces the inputs.
std::optional<GprGroupFace> GprGroupPhotoImageLayer::faceAt(QPointF point) const {
  point = toImagePixels(point);
  const QSizeF imageSize(_inputs.imageWidth, _inputs.imageHeight);
  const auto& faces = _faces();
  for (auto it = faces.rbegin(); it != faces.rend(); ++it)
    if (gprFaceSquare(*it, imageSize).contains(point)) return *it;
  return std::nullopt;
}

void GprGroupPhotoImageLayer::_setHovered(std::optional<std::int64_t> faceId) {
  // Moves arrive constantly, so staying on the same face must not cause a repaint.
  if (faceId == _hoveredFaceId) return;
  _hoveredFaceId = faceId;
  if (faceId) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  _overlay->update();
}

void GprGroupPhotoImageLayer::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<GprGroupFace> face = faceAt(event->position());
  _setHovered(face ? std::optional(face->id) : std::nullopt);
  QWidget::mouseMoveEvent(event);
}

void GprGroupPhotoImageLayer::leaveEvent(QEvent* event) {
  // No more moves arrive once the pointer is outside, so the last face would otherwise stay
  // highlighted.
  _setHovered(std::nullopt);
  QWidget::leaveEvent(event);
}

void GprGroupPhotoImageLayer::mousePressEvent(QMouseEvent* event) {
  const std::optional<GprGroupFace> face = faceAt(event->position());
  if (!face) {
    event->ignore();  // the viewport pans
    return;
  }
  // Faces may have changed under a resting pointer, so a press brings the hover up to date without
  // waiting for a move.
  _setHovered(face->id);
  if (event->button() == Qt::LeftButton) {
    // The press is accepted even without a callback, so a left press on a face does not start a
    // pan.
    if (_inputs.onEditFace) _inputs.onEditFace(*face);
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton && (_inputs.onEditFace || _inputs.onDeleteFace)) {
    _openFaceMenu(*face, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  event->ignore();
}

void GprGroupPhotoImageLayer::_openFaceMenu(const GprGroupFace& face, QPoint globalPos) {
  std::vector<MenuEntry> entries;
  const QPointer<GprGroupPhotoImageLayer> self(this);
  // The menu closes before the callback runs; the callback is read when chosen, so a rebuild in between
  // (busy now) finds none.
  const auto item = [&](const QString& text, std::function<void(const GprGroupFace&)> GprImageLayerInputs::* hook) {
    // The action keeps its own copy of the face and a guarded pointer to the layer, since both the
    // caller's face and the layer may be gone when an item is chosen.
    return MenuItem{.text = text, .leading = {}, .trailing = {}, .selected = false, .onPressed = [self, face, hook] {
                      if (!self) return;
                      self->_menu->dismissIfOpen();
                      if (const auto& call = self->_inputs.*hook) call(face);
                    }};
  };
  if (_inputs.onEditFace) entries.emplace_back(item(QStringLiteral("编辑"), &GprImageLayerInputs::onEditFace));
  if (_inputs.onDeleteFace) entries.emplace_back(item(QStringLiteral("删除"), &GprImageLayerInputs::onDeleteFace));
  _menu->showMenu(this, globalPos, entries);
}

// The layer paints nothing itself; what is seen comes from its photo and overlay children.
void GprGroupPhotoImageLayer::paintEvent(QPaintEvent*) {}
