/*
 * Wires the channel buttons, canvas and zone sliders to one shared adjust state. PrCurveEditor
 * owns the selected channel: the button row reports a choice through a callback, and the canvas
 * asks for the channel through a function instead of keeping a copy. The canvas stores only the
 * progress of a gesture; every edit is built from what _access.shown() returns at that moment and
 * handed to the protocol. refresh() is the one place that brings the dots, captions, sliders and
 * canvas in line with the shown state and channel.
 */
#include "portrait_retouch/page/pr_curve_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "portrait_retouch/page/painters/pr_curve_painter.h"
#include "portrait_retouch/page/painters/pr_curve_tables.h"
#include "portrait_retouch/page/pr_curve_point_edit.h"

// The field name serves three times: as text for the row key and as the member pointer into both
// PrAdjustState and PrAdjustChanges. A field must therefore have the same name in both structs,
// and renaming it also changes the key and the slider's object name.
#define PR_ZONE_ROW(field, label) \
  prFieldRow(QStringLiteral(#field), QStringLiteral(label), &PrAdjustState::field, &PrAdjustChanges::field, true, 0)

namespace {

// Indexed by channel number, so the order must match the button order. Channel 0 is transparent
// because its button carries an icon instead of a colour. The hex values come out opaque, since
// QColor ignores the alpha byte of a plain RGB number.
const QColor kChannelFill[kPrCurveChannelCount] = {Qt::transparent, QColor(0xDDDDDD), QColor(0x999999),
                                                   QColor(0xFF4444), QColor(0x44CC44), QColor(0x4488FF)};

// Channel 0 has no point list; it counts as modified when one of its four zone amounts is not
// zero. The other channels count as modified once their points differ from the straight line (0,
// 0) to (1, 1).
bool curveModified(const PrAdjustState& s, int channel) {
  if (channel == 0) {
    return s.curveShadows != 0 || s.curveDarks != 0 || s.curveLights != 0 || s.curveHighlights != 0;
  }
  return !prIsIdentityPoints(prCurvePointsOf(s, channel));
}

QWidget* captionsRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 0);
  const char* const texts[] = {"阴影", "中间调", "高光"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromUtf8(texts[i]));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
    // Equal stretch gives each caption a third of the width; the alignment then puts the first at
    // the left edge, the second in the middle and the last at the right edge.
    layout->addWidget(label, 1, i == 0 ? Qt::AlignLeft : (i == 1 ? Qt::AlignHCenter : Qt::AlignRight));
  }
  return row;
}

}  // namespace

PrCurveEditor::PrCurveEditor(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _access(std::move(access)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _channelRow = new PrCurveChannelRow([this](int c) { selectChannel(c); });
  layout->addWidget(_channelRow);
  layout->addSpacing(12);
  // The canvas calls this function whenever it paints or handles a gesture, so a channel change
  // needs no separate message to it.
  _canvas = new PrCurveCanvas(_access, [this] { return _channel; });
  _canvas->setObjectName(QStringLiteral("curveCanvas"));
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("curveCanvasBox"));
  // The id selector limits the border to this frame; a bare border rule would also cascade to the
  // widgets inside it.
  box->setStyleSheet(QStringLiteral("#curveCanvasBox { border: 1px solid rgba(255, 255, 255, 13); }"));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);  // the border itself keeps the canvas inside
  boxLayout->addWidget(_canvas);
  layout->addWidget(box);
  _captions = captionsRow();
  layout->addWidget(_captions);
  _zoneSliders = new QWidget;
  auto* sliders = new QVBoxLayout(_zoneSliders);
  // 16 px before each slider, the first included.
  sliders->setContentsMargins(0, 16, 0, 0);
  sliders->setSpacing(16);
  for (PrSliderRow row : {PR_ZONE_ROW(curveHighlights, "高光"), PR_ZONE_ROW(curveLights, "亮调"),
                          PR_ZONE_ROW(curveDarks, "暗调"), PR_ZONE_ROW(curveShadows, "阴影")}) {
    auto* slider = new CustomSlider(CustomSliderConfig{}, clock);
    // The key is read here, before the row is moved into the shared binding below.
    slider->setObjectName(row.key);
    sliders->addWidget(slider);
    _sliders.push_back({std::make_shared<const PrSliderRow>(std::move(row)), slider});
  }
  layout->addWidget(_zoneSliders);
  // Must stay last: refresh() uses every widget made above. By now the captions and sliders have a
  // parent, so making them visible does not open them as windows of their own.
  refresh();
}

PrCurveEditor::~PrCurveEditor() = default;

void PrCurveEditor::selectChannel(int channel) {
  _channel = channel;
  refresh();
}

void PrCurveEditor::refresh() {
  const PrAdjustState& s = *_access.shown();
  std::vector<bool> modified;
  for (int c = 0; c < kPrCurveChannelCount; ++c) modified.push_back(curveModified(s, c));
  _channelRow->setLook(_channel, std::move(modified));
  // Captions and zone sliders exclude each other: channel 0 shows the sliders, the point channels
  // show the captions.
  _captions->setVisible(_channel != 0);
  _zoneSliders->setVisible(_channel == 0);
  // A moved slider builds a new state from the one shown at that time, not from the state seen by
  // this refresh, so other edits made in between are kept.
  const PrRowMoved moved = [this](const PrSliderRow& row, double v) {
    _access.protocol->preview(row.set(_access.shown(), v));
  };
  for (const PrSliderBinding& binding : _sliders)
    prRefreshBinding(binding, s, _access.disabled(), moved, [this] { _access.protocol->commitPending(); });
  _canvas->update();
}

PrCurveChannelRow::PrCurveChannelRow(std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), _onSelect(std::move(onSelect)), _modified(kPrCurveChannelCount, false) {
  // Top margin and dot must both fit: the button covers y 1 to 25, the dot y 28 to 32, and the
  // height of 33 leaves one pixel below.
  setFixedHeight(kButton + 3 + 4 + 2);
  setCursor(Qt::PointingHandCursor);
}

void PrCurveChannelRow::setLook(int selected, std::vector<bool> modified) {
  _selected = selected;
  _modified = std::move(modified);
  update();
}

// Buttons repeat every 34 px after a 1 px margin, so channel 2 starts at x = 69. Painting and hit
// testing share this rectangle and cannot drift apart.
QRect PrCurveChannelRow::buttonRect(int channel) const { return {channel * (kButton + kGap) + 1, 1, kButton, kButton}; }

void PrCurveChannelRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int c = 0; c < kPrCurveChannelCount; ++c) {
    const QRectF r = buttonRect(c);
    const bool selected = c == _selected;
    const QColor border = selected ? QColor(Qt::white) : (c == 0 ? QColor(0x888888) : kChannelFill[c]);
    painter.setPen(QPen(border, selected ? 2 : 1.5));
    painter.setBrush(kChannelFill[c]);
    // Pulled in by 1 px so that half of the 2 px selection pen still falls inside the button
    // rectangle.
    painter.drawEllipse(r.adjusted(1, 1, -1, -1));
    if (c == 0) {
      painter.save();
      painter.translate(r.center() - QPointF(6, 6));
      prPaintParametricIcon(painter, QSizeF(12, 12));
      painter.restore();
    }
    if (_modified[static_cast<std::size_t>(c)]) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawEllipse(QPointF(r.center().x(), r.bottom() + 3 + 2), 2, 2);
    }
  }
}

void PrCurveChannelRow::mousePressEvent(QMouseEvent* event) {
  for (int c = 0; c < kPrCurveChannelCount; ++c) {
    if (buttonRect(c).contains(event->position().toPoint()) && _onSelect) _onSelect(c);
  }
}

PrCurveCanvas::PrCurveCanvas(PrPanelAccess access, std::function<int()> channel, QWidget* parent)
    : QWidget(parent), _access(std::move(access)), _channel(std::move(channel)) {
  // Without tracking, Qt sends moves only while a button is held, and the hover position would
  // never be updated.
  setMouseTracking(true);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumHeight(100);
}

// A zone being dragged wins over the pointer position, so the same zone stays marked when the drag
// wanders sideways into another quarter.
std::optional<int> PrCurveCanvas::hoverZone() const {
  if (_channel() != 0) return std::nullopt;
  if (_dragZone) return _dragZone;
  if (_hoverX) return prCurveZoneOfLevel(*_hoverX);
  return std::nullopt;
}

std::vector<double> PrCurveCanvas::points() const { return prCurvePointsOf(*_access.shown(), _channel()); }

void PrCurveCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PrCurvePaintInput input;
  input.channel = _channel();
  input.state = _access.shown();
  input.histogram = _access.originalHistogram();
  if (input.channel != 0) input.selectedPoint = _dragPointIndex;
  if (input.channel == 0) {
    input.hoverX = _hoverX;
    input.hoverZone = hoverZone();
  }
  prPaintCurve(painter, size(), input);
}

void PrCurveCanvas::resizeEvent(QResizeEvent*) {
  // Setting the height causes another resize event; the comparison ends that chain once the canvas
  // is square.
  if (height() != width()) setFixedHeight(width());
}

void PrCurveCanvas::mousePressEvent(QMouseEvent* event) {
  if (_access.disabled()) return;
  if (event->button() == Qt::RightButton) {
    rightClick(event->position());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // The press only records its position. Inserting a point or picking a zone waits for the first
  // move, so a plain click changes nothing.
  _pressAt = event->position();
  _lastDragAt = event->position();
  _panning = false;
}

void PrCurveCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // This branch also takes moves with the left button held but no recorded press, as after a press
  // on a disabled panel or during the second press of a double click. They only update the hover
  // position.
  if (!(event->buttons() & Qt::LeftButton) || !_pressAt) {
    const double span = side() - 2 * kPrCurveInset;
    _hoverX = span > 0 ? std::optional<double>(prCurvePosToNorm(p.x(), side())) : std::nullopt;
    update();
    return;
  }
  if (!_panning) {
    // A drag starts where the press was; a press without movement is no drag.
    _panning = true;
    panStart(*_pressAt);
  }
  // The vertical step is measured from the previous move; for the first one that is the press
  // position, so no distance is lost. Zone drags add up these steps, while point drags use the
  // absolute position.
  panUpdate(p, p.y() - _lastDragAt->y());
  _lastDragAt = p;
}

void PrCurveCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (_panning) panEnd();
  _panning = false;
  _pressAt.reset();
}

void PrCurveCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (_access.disabled() || event->button() != Qt::LeftButton) return;
  doubleTap(event->position());
}

void PrCurveCanvas::leaveEvent(QEvent*) {
  _hoverX.reset();
  update();
}

void PrCurveCanvas::panStart(QPointF position) {
  if (_channel() == 0) {
    _dragZone = prCurveZoneOfLevel(prCurvePosToNorm(position.x(), side()));
    update();
    return;
  }
  if (side() <= 0) return;
  const std::vector<double> list = points();
  // Grabbing an existing point previews nothing yet; the panUpdate that follows moves it. Only a
  // miss inserts a new point, which then becomes the dragged one.
  if (auto hit = prCurveHitTest(list, position, side())) {
    _dragPointIndex = *hit;
    update();
    return;
  }
  const double x = prCurvePosToNorm(position.x(), side());
  // Widget y grows downwards and curve y upwards, hence the flip.
  const double y = 1 - prCurvePosToNorm(position.y(), side());
  PrInsertedPoint inserted = prCurveInsertPoint(list, x, y);
  _dragPointIndex = inserted.index;
  _access.protocol->preview(prWithCurvePoints(_access.shown(), _channel(), std::move(inserted.points)));
}

void PrCurveCanvas::panUpdate(QPointF position, double dy) {
  if (_channel() == 0) {
    if (!_dragZone) return;
    const double amount = prZoneAmount(*_access.shown(), *_dragZone);
    const double next = prParametricDragAmount(amount, dy, side());
    _access.protocol->preview(prStateWithZone(_access.shown(), *_dragZone, next));
    return;
  }
  if (side() <= 0 || !_dragPointIndex) return;
  const std::vector<double> list = points();
  // The list is read afresh on every move, so the index kept from the start of the drag is checked
  // against its present length.
  if (*_dragPointIndex >= static_cast<int>(list.size() / 2)) return;
  const double x = prCurvePosToNorm(position.x(), side());
  const double y = 1 - prCurvePosToNorm(position.y(), side());
  _access.protocol->preview(
      prWithCurvePoints(_access.shown(), _channel(), prCurveMovePoint(list, *_dragPointIndex, x, y)));
}

void PrCurveCanvas::panEnd() {
  // Has to be read before the resets below, which clear the very values it tests.
  const bool dragging = _channel() == 0 ? _dragZone.has_value() : _dragPointIndex.has_value();
  _dragZone.reset();
  _dragPointIndex.reset();
  update();
  if (dragging) _access.protocol->commitPending();
}

void PrCurveCanvas::doubleTap(QPointF position) {
  if (side() <= 0) return;
  // For the parametric channel the position picks a whole zone, whose amount goes back to 0;
  // height does not matter. In the other channels a double click away from any point does nothing.
  if (_channel() == 0) {
    const int zone = prCurveZoneOfLevel(prCurvePosToNorm(position.x(), side()));
    _access.protocol->applyImmediate(prStateWithZone(_access.shown(), zone, 0));
    return;
  }
  const std::vector<double> list = points();
  if (auto hit = prCurveHitTest(list, position, side())) {
    _access.protocol->applyImmediate(
        prWithCurvePoints(_access.shown(), _channel(), prCurveDoubleTapPoint(list, *hit)));
  }
}

void PrCurveCanvas::rightClick(QPointF position) {
  if (_channel() == 0 || side() <= 0) return;
  const std::vector<double> list = points();
  // Four numbers are two points, just the ends, which a right click never removes.
  if (list.size() <= 4) return;
  if (auto hit = prCurveHitTest(list, position, side(), true)) {
    _access.protocol->applyImmediate(prWithCurvePoints(_access.shown(), _channel(), prCurveRemovePoint(list, *hit)));
  }
}
