/*
 * Sorts the application's key events into calls on the target. eventFilter lets pass what does not
 * belong to the page, then handleKey takes a new context from the target and offers the key to the
 * preview's handling if the pane has the focus, and after that to the window's. A handler
 * returning true consumes the key; false lets it travel on. The compare and pan flags are kept
 * here, and keyFlagsChanged follows a change of either, whether it came from a key, the toolbar,
 * new inputs or a focus move.
 */
#include "optimal_group_photo/page/keys/ogp_detail_key_filter.h"

#include <QApplication>
#include <QKeyEvent>

#include "optimal_group_photo/page/keys/ogp_detail_key_chords.h"
#include "page/component/common/text_input_focus.h"

namespace {

bool isBrushTool(OgpRetouchTool tool) {
  return tool == OgpRetouchTool::cloneStamp || tool == OgpRetouchTool::eraser || tool == OgpRetouchTool::blur;
}

// The equality test is needed because isAncestorOf is false for the widget itself. It also stays
// within one window, so a dialog parented to the page does not count as part of it.
bool holds(const QWidget* area, const QWidget* focus) {
  return area != nullptr && focus != nullptr && (focus == area || area->isAncestorOf(focus));
}

}  // namespace

OgpDetailKeyFilter::OgpDetailKeyFilter(QWidget& page, QWidget& preview, OgpDetailKeyTarget& target)
    : _page(&page), _preview(&preview), _target(target) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

OgpDetailKeyFilter::~OgpDetailKeyFilter() { qApp->removeEventFilter(this); }

void OgpDetailKeyFilter::setCompareHeld(bool held) {
  if (held == _compareHeld) return;
  // Only switching on is checked; switching off must still work after canCompareOriginal has
  // turned false.
  if (held && !_target.keyContext().canCompareOriginal) return;
  _compareHeld = held;
  _target.keyFlagsChanged();
}

void OgpDetailKeyFilter::inputsChanged(std::int64_t photoId, const QString& previewDisplayPath, OgpRetouchTool tool) {
  bool changed = false;
  // The stored inputs are empty until the first call, which therefore only records them and ends
  // nothing.
  if (_photoId.has_value() && *_photoId != photoId) {
    changed = _compareHeld || _spacePanHeld;
    _compareHeld = false;
    _spacePanHeld = false;
  } else if (_photoId.has_value() && previewDisplayPath != _previewDisplayPath && _compareHeld) {
    _compareHeld = false;
    changed = true;
  }
  if (_tool.has_value() && *_tool != tool && _spacePanHeld) {
    _spacePanHeld = false;
    changed = true;
  }
  _photoId = photoId;
  _previewDisplayPath = previewDisplayPath;
  _tool = tool;
  // Sent once, after the new inputs are stored, even if a new photo and a new tool arrive
  // together.
  if (changed) _target.keyFlagsChanged();
}

bool OgpDetailKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  if (!watchesWindowOf(watched) || textInputHasFocus() || !pageHasFocus()) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (type == QEvent::ShortcutOverride) {
    // A window shortcut on the same chord would otherwise take the key before it arrives here.
    if (_target.keyContext().keysDisabled || ogpHistoryChordOf(key) == OgpHistoryChord::none) return false;
    event->accept();
    return true;
  }
  // Qt offers an ignored key to the receiver's parents too; every offer gets the same answer, so a key that
  // is let through is never acted on twice.
  const Phase phase = type == QEvent::KeyRelease ? Phase::up : key.isAutoRepeat() ? Phase::repeat : Phase::down;
  // A held key can arrive as pairs of repeated release and press; acting on such a release would
  // end panning or comparing while the key is still down.
  if (type == QEvent::KeyRelease && key.isAutoRepeat()) return false;
  return handleKey(key, phase);
}

bool OgpDetailKeyFilter::watchesWindowOf(const QObject* watched) const {
  // An application filter also sees events sent to objects that are not widgets, such as the
  // native window object; the cast leaves those out.
  const auto* widget = qobject_cast<const QWidget*>(watched);
  return widget != nullptr && _page && _page->isVisible() && widget->window() == _page->window();
}

bool OgpDetailKeyFilter::handleKey(const QKeyEvent& key, Phase phase) {
  const OgpDetailKeyContext context = _target.keyContext();
  if (context.keysDisabled) return false;
  // A key the preview turns down still gets its chance below: with the eraser and the focus in the
  // pane, Space matches nothing in handlePreviewKey and then starts panning in handleWindowKey.
  if (previewHasFocus() && handlePreviewKey(key, phase, context)) return true;
  return handleWindowKey(key, phase, context);
}

bool OgpDetailKeyFilter::handleWindowKey(const QKeyEvent& key, Phase phase, const OgpDetailKeyContext& context) {
  if (key.key() == Qt::Key_Space && context.tool != OgpRetouchTool::select) {
    // Repeats are taken too, so that nothing else sees a held Space.
    setSpacePan(phase != Phase::up);
    return true;
  }
  // Undo and redo answer the first press only, so holding Ctrl+Z goes back a single step.
  if (phase != Phase::down) return false;
  switch (ogpHistoryChordOf(key)) {
    case OgpHistoryChord::undo:
      _target.undo();
      return true;
    case OgpHistoryChord::redo:
      _target.redo();
      return true;
    case OgpHistoryChord::none:
      return false;
  }
  return false;
}

bool OgpDetailKeyFilter::handlePreviewKey(const QKeyEvent& key, Phase phase, const OgpDetailKeyContext& context) {
  if (context.tool != OgpRetouchTool::select) {
    // Space pans with every tool but select; the window's keys take it wherever the focus is.
    if (handleBrushSizeKey(key, phase, context.tool)) return true;
    if (ogpIsBareCompareKey(key)) return handleCompareKey(phase, context);
    return false;
  }
  if (ogpAnyModifierHeld(key)) return false;
  if (ogpIsBareCompareKey(key)) return handleCompareKey(phase, context);
  if (key.key() == Qt::Key_Space && phase == Phase::down) {
    toggleIssueMarkByKeyboard(context.issueMarkHighlight);
    return true;
  }
  return false;
}

bool OgpDetailKeyFilter::handleBrushSizeKey(const QKeyEvent& key, Phase phase, OgpRetouchTool tool) {
  // Repeats are accepted here, so holding a bracket key keeps changing the size.
  if (!isBrushTool(tool) || phase == Phase::up) return false;
  switch (ogpBrushSizeStepOf(key)) {
    case OgpBrushSizeStep::decrease:
      _target.brushSizeDecrease();
      return true;
    case OgpBrushSizeStep::increase:
      _target.brushSizeIncrease();
      return true;
    case OgpBrushSizeStep::none:
      return false;
  }
  return false;
}

bool OgpDetailKeyFilter::handleCompareKey(Phase phase, const OgpDetailKeyContext& context) {
  // A repeat is not consumed and leaves the flag alone; the first press sets it and the real
  // release clears it.
  if (!context.canCompareOriginal || phase == Phase::repeat) return false;
  const bool held = phase == Phase::down;
  if (held != _compareHeld) {
    _compareHeld = held;
    _target.keyFlagsChanged();
  }
  return true;
}

void OgpDetailKeyFilter::setSpacePan(bool held) {
  if (held == _spacePanHeld) return;
  _spacePanHeld = held;
  _target.keyFlagsChanged();
}

void OgpDetailKeyFilter::toggleIssueMarkByKeyboard(bool currentlyOn) {
  // A press that comes while an earlier switch is still running is dropped, not queued, so two
  // switches from the keyboard never overlap.
  if (_issueToggleBusy) return;
  runIssueToggle(!currentlyOn);
}

QCoro::Task<> OgpDetailKeyFilter::runIssueToggle(bool wanted) {
  // The filter can be destroyed while the coroutine is suspended, so after the await the busy flag
  // is reached only through this pointer. Both the normal and the throwing path must clear it, or
  // Space would stop toggling the highlight for good.
  const QPointer<OgpDetailKeyFilter> self(this);
  _issueToggleBusy = true;
  try {
    co_await _target.setIssueMarkHighlight(wanted);
  } catch (...) {
    if (self) self->_issueToggleBusy = false;
    throw;
  }
  if (self) self->_issueToggleBusy = false;
}

// With no focus at all the window's keys still belong to the page.
bool OgpDetailKeyFilter::pageHasFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr || holds(_page, focus);
}

bool OgpDetailKeyFilter::previewHasFocus() const { return holds(_preview, QApplication::focusWidget()); }

void OgpDetailKeyFilter::focusMoved(QWidget* now) {
  // Once the focus is outside the pane, the release of the backslash no longer gets to
  // handlePreviewKey, so comparing has to end here. Panning is left as it is, since
  // handleWindowKey takes the release of Space anywhere on the page.
  if (!_compareHeld || holds(_preview, now)) return;
  _compareHeld = false;
  _target.keyFlagsChanged();
}
