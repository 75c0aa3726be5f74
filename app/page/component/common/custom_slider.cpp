/*
 * Turns pointer signals from the track and text typed in the header into value changes for the
 * host. A gesture does not write the slider's own value: it is reported through onChanged, and
 * thumb and readout move once the host hands the new value back through setConfig or setValue.
 * Down, move and up form one gesture, told apart as drag or quick tap by distance and by the clock
 * passed in. Typing swaps the readout for a line edit, with an event filter on both to start and
 * end it.
 */
#include "page/component/common/custom_slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/slider_help_icon.h"

namespace {

constexpr char kCaptionStyle[] = "color: rgba(255,255,255,128); font-size: 12px; background: transparent;";
constexpr char kFieldStyle[] =
    "QLineEdit { color: #A1A7A8; font-size: 12px; background: transparent; border: none; padding: 0 6px; }";

// The style sheet takes alpha from 0 to 255, so an opacity of 0.5 becomes 128.
QString readoutStyle(double opacity) {
  return QStringLiteral("color: rgba(161,167,168,%1); font-size: 12px; background: transparent;")
      .arg(qRound(opacity * 255));
}

}  // namespace

CustomSlider::CustomSlider(CustomSliderConfig config, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _clock(std::move(clock)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  buildHeader(header);
  column->addWidget(header);
  column->addSpacing(5);
  _track = new CustomSliderTrackArea(this);
  _track->setObjectName(QStringLiteral("sliderTrackArea"));
  column->addWidget(_track);
  // With neither a value nor a caption to show, the whole header is hidden.
  header->setVisible(_config.showValue || !_config.label.isEmpty());

  connect(_track, &CustomSliderTrackArea::pointerDown, this, &CustomSlider::onPointerDown);
  connect(_track, &CustomSliderTrackArea::pointerMoved, this, &CustomSlider::onPointerMoved);
  connect(_track, &CustomSliderTrackArea::pointerUp, this, &CustomSlider::onPointerUp);
  connect(_track, &CustomSliderTrackArea::hoverChanged, this, &CustomSlider::refreshLook);
  refreshLook();
}

CustomSlider::~CustomSlider() = default;

void CustomSlider::buildHeader(QWidget* header) {
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _caption = new QLabel(_config.label, header);
  _caption->setStyleSheet(QString::fromLatin1(kCaptionStyle));
  row->addWidget(_caption);
  if (!_config.helpText.isEmpty()) {
    row->addSpacing(4);
    row->addWidget(new SliderHelpIcon(_config.helpText, header));
  }
  row->addStretch(1);
  _readout = new QLabel(header);
  _readout->setObjectName(QStringLiteral("sliderReadout"));
  _readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A label has no click signal, so its mouse release is caught in eventFilter.
  _readout->installEventFilter(this);
  _readout->setVisible(_config.showValue);
  row->addWidget(_readout);
  _field = new QLineEdit(header);
  _field->setObjectName(QStringLiteral("sliderValueField"));
  _field->setFixedSize(68, 24);
  _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _field->setStyleSheet(QString::fromLatin1(kFieldStyle));
  _field->setText(displayText());
  _field->hide();
  _field->installEventFilter(this);
  row->addWidget(_field);
}

void CustomSlider::setConfig(CustomSliderConfig config) {
  // Compared before the move below overwrites the old value.
  const bool valueChanged = config.value != _config.value;
  _config = std::move(config);
  _caption->setText(_config.label);
  // While the user is typing, the field's text is left alone, even if the value changes
  // underneath.
  if (!_editing && valueChanged) _field->setText(displayText());
  refreshLook();
}

void CustomSlider::setValue(double value) {
  CustomSliderConfig next = _config;
  next.value = value;
  setConfig(std::move(next));
}

void CustomSlider::setHandlers(std::function<void(double)> onChanged, std::function<void()> onChangeEnd) {
  const bool wasEnabled = _config.enabled();
  _config.onChanged = std::move(onChanged);
  _config.onChangeEnd = std::move(onChangeEnd);
  // Handlers affect the look just through being enabled or not, so replacing one callback with
  // another skips the restyling.
  if (_config.enabled() != wasEnabled) refreshLook();
}

QString CustomSlider::displayText() const { return formatSliderDisplayValue(_config.value, _config.valueFormatter); }

void CustomSlider::refreshLook() {
  const bool enabled = _config.enabled();
  _track->setLook({_config.range(), _config.value, enabled, _config.gradientColors, _config.thumbFillColor});
  // A disabled slider that explains itself on a tap still shows the pointing hand.
  const bool clickable = enabled || static_cast<bool>(_config.onDisabledTap);
  const Qt::CursorShape cursor = clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
  _track->setCursor(cursor);
  _readout->setCursor(cursor);
  _readout->setText(displayText());
  _readout->setStyleSheet(readoutStyle(!enabled ? 0.5 : (_track->isHovered() ? 1.0 : 0.9)));
}

// Starts a gesture: the time and place kept here are what the later move and release are measured
// against.
void CustomSlider::onPointerDown(QPointF position) {
  _pointerDownMs = _clock->monotonicMs();
  _dragging = false;
  _pointerDownPosition = position;
}

void CustomSlider::onPointerMoved(QPointF position) {
  if (!_config.enabled()) return;
  if (!_dragging) {
    const QPointF moved = position - _pointerDownPosition.value_or(position);
    // Small jitter stays a tap: a move by (3, 4) is 5 long and ignored, one by (5, 4) is about 6.4
    // and starts the drag. Once dragging, the distance is no longer checked, so the pointer may
    // return to its start.
    if (std::hypot(moved.x(), moved.y()) <= kDragThreshold) return;
    _dragging = true;
  }
  notifyChanged(valueAt(position));
}

// A release ends a drag, counts as a tap, or does nothing when the press was held for 400 ms or
// longer without dragging.
void CustomSlider::onPointerUp(QPointF position) {
  if (!_config.enabled()) {
    if (isQuickTap()) notifyDisabledTap();
    return;
  }
  if (_dragging && _config.onChangeEnd) {
    notifyChangeEnd();
    return;
  }
  if (isQuickTap()) handleTap(position);
}

bool CustomSlider::isQuickTap() const {
  return !_dragging && _pointerDownMs && _clock->monotonicMs() - *_pointerDownMs < kQuickTapMs;
}

// Tells a first tap from a second. With taps at 0, 200 and 350 ms, the first jumps to its
// position, the second falls within 300 ms and resets to the default, and the third counts as a
// first tap again because the reset cleared the last tap time.
void CustomSlider::handleTap(QPointF position) {
  const qint64 now = _clock->monotonicMs();
  if (!_lastTapMs || now - *_lastTapMs >= kDoubleTapMs) {
    _tapCount = 1;
  } else if (++_tapCount == 2) {
    _tapCount = 0;
    _lastTapMs.reset();
    if (notifyChanged(clampSliderValue(_config.defaultValue.value_or(0), _config.range()))) notifyChangeEnd();
    return;
  }
  // Stored before the callbacks run, since the host may delete the slider in them and no member
  // may be touched afterwards.
  _lastTapMs = now;
  if (notifyChanged(valueAt(position))) notifyChangeEnd();
}

double CustomSlider::valueAt(QPointF position) const {
  return sliderValueAtPosition(position.x(), _track->width(), _config.range());
}

// The host may reconfigure or delete the slider from inside a callback: call copies, and report whether
// the slider is still there.
bool CustomSlider::notifyChanged(double value) {
  const QPointer<CustomSlider> self(this);
  if (const std::function<void(double)> onChanged = _config.onChanged) onChanged(value);
  return !self.isNull();
}

// Callers make this their last step, as the slider may be gone when it returns.
void CustomSlider::notifyChangeEnd() {
  if (const std::function<void()> onChangeEnd = _config.onChangeEnd) onChangeEnd();
}

void CustomSlider::notifyDisabledTap() {
  if (const std::function<void()> onDisabledTap = _config.onDisabledTap) onDisabledTap();
}

void CustomSlider::startEditingValue() {
  if (!_config.enabled()) {
    notifyDisabledTap();
    return;
  }
  // A repeated call must not overwrite what has been typed so far.
  if (_editing) return;
  _editing = true;
  _field->setText(displayText());
  _readout->hide();
  _field->show();
  // Focus once the field is on screen, with its text selected for overwriting.
  QMetaObject::invokeMethod(
      _field,
      [field = _field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
      },
      Qt::QueuedConnection);
}

// Ends typing, on Return or on loss of focus, and reports the value if it can be read and differs
// from the current one.
void CustomSlider::applyEditedValue() {
  if (!_editing) return;
  // Read before the field's text is reset below.
  const std::optional<double> typed =
      parseSliderRawValue(_field->text(), _config.range(), _config.valueParser, static_cast<bool>(_config.valueFormatter));
  // Cleared before the focus moves: that sends the field a FocusOut, which comes back here through
  // eventFilter and must find nothing left to apply.
  _editing = false;
  // Hidden with the focus, the field would hand it on to the next widget that takes it, and a scroll area
  // around the slider would scroll that into view: the slider keeps the focus, the view stays put.
  if (_field->hasFocus()) setFocus(Qt::OtherFocusReason);
  // Shows the current value again; if the host accepts the typed one, setConfig updates the text.
  _field->setText(displayText());
  _field->hide();
  _readout->setVisible(_config.showValue);
  if (!typed || std::abs(*typed - _config.value) <= 1e-9) return;
  if (notifyChanged(*typed)) notifyChangeEnd();
}

bool CustomSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _readout && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    startEditingValue();
    return true;
  }
  // The event is passed on afterwards, so the line edit still handles its own loss of focus.
  if (watched == _field && event->type() == QEvent::FocusOut) applyEditedValue();
  // Return is the field's own: taken here, it is not offered on to the slider and the page around it, whose
  // keys would act on it once the slider holds the focus again.
  if (watched == _field && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      applyEditedValue();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
