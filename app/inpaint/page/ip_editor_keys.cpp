/*
 * Turns key events into editor actions and runs the brush's own key repeat. handleKey() sorts the
 * events: brackets update _held and start or stop the repeat, and other first presses go to
 * handlePress(). The repeat is a chain of single-shot timers in which each tick() sets the next,
 * with _repeat naming the active direction. It ends when that bracket is released or
 * cancelBrushRepeat() is called.
 */
#include "inpaint/page/ip_editor_keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include "inpaint/controller/ip_project_detail_state.h"

namespace {

// Which bracket the event names, by key or by the character a Chinese input method types for it.
std::optional<IpEditorKeys::Repeat> bracketOf(const QKeyEvent& event) {
  if (event.key() == Qt::Key_BracketLeft || event.text() == QStringLiteral("【")) return IpEditorKeys::Repeat::Decrease;
  if (event.key() == Qt::Key_BracketRight || event.text() == QStringLiteral("】")) return IpEditorKeys::Repeat::Increase;
  return std::nullopt;
}

}  // namespace

IpEditorKeys::IpEditorKeys(IpProjectDetailState& state, std::shared_ptr<AppClock> clock, std::function<void()> changed)
    : _state(state), _clock(std::move(clock)), _changed(std::move(changed)) {}

IpEditorKeys::~IpEditorKeys() = default;

bool IpEditorKeys::handleKey(QKeyEvent& event) {
  const std::optional<Repeat> bracket = bracketOf(event);
  if (event.type() == QEvent::KeyRelease) {
    if (bracket && !event.isAutoRepeat()) {
      _held[std::size_t(*bracket)] = false;
      // Only the active bracket's release stops the repeat. With "[" held and "]" pressed after
      // it, releasing "[" lets growing go on, while releasing "]" stops it and shrinking does not
      // resume.
      if (_repeat == *bracket) cancelBrushRepeat();
    }
    return false;
  }
  // The system's auto-repeat is dropped because the brush has its own timers; a held Ctrl+Z
  // therefore undoes once.
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  if (bracket) {
    _held[std::size_t(*bracket)] = true;
    if (_repeat != *bracket) startRepeat(*bracket);
    return true;
  }
  return handlePress(event);
}

bool IpEditorKeys::handlePress(QKeyEvent& event) {
  const bool command = event.modifiers().testFlag(Qt::ControlModifier);
  const int key = event.key();
  const int count = int(_state.images().size());
  if (command && key == Qt::Key_R) {
    _state.clearMask();
  } else if (command && key == Qt::Key_Z) {
    event.modifiers().testFlag(Qt::ShiftModifier) ? _state.redo() : _state.undo();
  } else if (command && key == Qt::Key_Y) {
    _state.redo();
  } else if (command && key == Qt::Key_O) {
    _state.keep(_state.addFilesViaDialog());
  } else if (key == Qt::Key_Up && count >= 2 && _state.currentIndex() > 0) {
    _state.selectImage(_state.currentIndex() - 1);
  } else if (key == Qt::Key_Down && count >= 2 && _state.currentIndex() < count - 1) {
    _state.selectImage(_state.currentIndex() + 1);
  } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && command) {
    // False leaves the key unhandled for the caller. An arrow key at either end of the list fails
    // its condition above and ends the same way.
    if (!_state.canRunBatchInpaint()) return false;
    _state.keep(_state.onBatchRepairPressed());
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (!_state.canRunSingleInpaint()) return false;
    _state.keep(_state.runInpaint());
  } else {
    return false;
  }
  return true;
}

void IpEditorKeys::startRepeat(Repeat direction) {
  cancelBrushRepeat();
  // Set after the cancel, which clears it, and before step(), which takes its sign from it.
  _repeat = direction;
  step();
  // The first tick only starts the faster rhythm without a step, so a held bracket steps at about
  // 0, 460 and 520 ms.
  _timer = _clock->singleShot(kRepeatDelayMs, [this] { tick(true); });
}

void IpEditorKeys::tick(bool first) {
  // step() runs the _changed callback, which may cancel the repeat; the timer set right after that
  // step then ends here.
  if (_repeat == Repeat::None) return;
  if (!_held[std::size_t(_repeat)]) {
    cancelBrushRepeat();
    return;
  }
  if (!first) step();
  _timer = _clock->singleShot(kRepeatIntervalMs, [this] { tick(false); });
}

void IpEditorKeys::step() {
  const double change = _repeat == Repeat::Increase ? kBrushStep : -kBrushStep;
  // Limits cut a step short: 0.245 grows to 0.25, and 0.01 shrinks to 0.005. The callback runs
  // even when the ratio was already at its limit.
  _state.setBrushRatio(std::min(kMaxBrushRatio, std::max(kMinBrushRatio, _state.brushRatio() + change)));
  if (_changed) _changed();
}

// Leaves _held alone, since those flags follow the key events. After a cancel with the bracket
// still down, auto-repeated presses are ignored, so only a new press starts again.
void IpEditorKeys::cancelBrushRepeat() {
  _repeat = Repeat::None;
  _timer.reset();
}

namespace {

double shortSideOf(std::optional<QSizeF> photo) {
  const QSizeF side = photo.value_or(QSizeF(100, 100));
  return std::min(side.width(), side.height());
}

}  // namespace

qint64 ipBrushLabelRadius(std::optional<QSizeF> photo, double brushRatio) {
  // Unlike ipBrushRadius, this rounds to whole units and assumes a side of 100 without a photo:
  // ratio 0.15 then reads 15.
  return qint64(std::min(10000.0, std::max(1.0, std::round(shortSideOf(photo) * brushRatio))));
}

double ipBrushRatioForRadius(std::optional<QSizeF> photo, double radius) {
  const double side = shortSideOf(photo);
  // A side of 0 would divide by zero, so it takes the largest ratio. Radius 300 on a side of 800
  // gives 0.375, which is limited to 0.25.
  const double ratio = side > 0 ? radius / side : IpEditorKeys::kMaxBrushRatio;
  return std::min(IpEditorKeys::kMaxBrushRatio, std::max(IpEditorKeys::kMinBrushRatio, ratio));
}

QString ipBrushLabel(std::optional<QSizeF> photo, double brushRatio) {
  return QStringLiteral("笔刷大小 (%1px)").arg(ipBrushLabelRadius(photo, brushRatio));
}
