/*
 * Runs three progress animations for the defect highlight: the veil and the frame trace start
 * together, and the labels follow once the trace completes. Each tick emits changed, on which a
 * listener can read the eased values. Whether the highlight is on and how many faces it has are
 * asked anew through callbacks, so a status that arrives late is judged by the current state.
 */
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"

#include "optimal_group_photo/preview/ogp_easing_curves.h"

OgpIssueHighlightAnimator::OgpIssueHighlightAnimator(std::function<bool()> highlightOn,
                                                     std::function<int()> highlightedFaceCount, QObject* parent)
    : QObject(parent), _highlightOn(std::move(highlightOn)), _highlightedFaceCount(std::move(highlightedFaceCount)) {
  for (OgpProgressAnimation* animation : {&_trace, &_veil, &_labels}) {
    connect(animation, &OgpProgressAnimation::ticked, this, &OgpIssueHighlightAnimator::changed);
  }
  connect(&_trace, &OgpProgressAnimation::statusChanged, this, &OgpIssueHighlightAnimator::_onTraceStatus);
  connect(&_veil, &OgpProgressAnimation::statusChanged, this, &OgpIssueHighlightAnimator::_onVeilStatus);
}

double OgpIssueHighlightAnimator::traceProgress() const { return ogpEaseInOutCubic().valueForProgress(_trace.value()); }
double OgpIssueHighlightAnimator::veilProgress() const { return ogpEaseOut().valueForProgress(_veil.value()); }
double OgpIssueHighlightAnimator::labelProgress() const { return ogpEaseOut().valueForProgress(_labels.value()); }

// Veil and trace run forward without a reset, so an interrupted exit turns round from where it
// stands. With no faces, trace and labels jump to their end and only the veil moves.
void OgpIssueHighlightAnimator::play() {
  _visualActive = true;
  _exitWaitsForVeil = false;
  _labels.reset();
  if (_highlightedFaceCount() > 0) {
    _veil.forward();
    _trace.forward();
  } else {
    _trace.setValue(1);
    _veil.forward();
    _labels.setValue(1);
  }
  Q_EMIT changed();
}

void OgpIssueHighlightAnimator::replay() {
  // Rewinds only the trace; a veil that is already down does not flash.
  if (_highlightedFaceCount() > 0) _trace.setValue(0);
  play();
}

void OgpIssueHighlightAnimator::playExit() {
  // Nothing is visible, so there is no exit to play.
  if (!_visualActive && _veil.value() <= 0 && _trace.value() <= 0) return;
  _visualActive = true;
  _labels.reverse();
  if (_highlightedFaceCount() > 0) {
    _exitWaitsForVeil = false;
    _veil.reverse();
    _trace.reverse();  // reaching 0 finishes the exit
  } else {
    // The trace is parked at 1 and never reaches 0, so the veil has to end the exit.
    _exitWaitsForVeil = true;
    _trace.setValue(1);
    _veil.reverse();
  }
  Q_EMIT changed();
}

// While the highlight is on, only completion counts, and it starts the labels. During an exit,
// only the return to 0 counts.
void OgpIssueHighlightAnimator::_onTraceStatus(OgpAnimationStatus status) {
  if (_highlightOn() || !_visualActive) {
    if (status != OgpAnimationStatus::completed || !_highlightOn()) return;
    if (_highlightedFaceCount() > 0) {
      _labels.reset();
      _labels.forward();
    } else {
      _labels.setValue(1);
    }
    return;
  }
  if (status == OgpAnimationStatus::dismissed) _finishExit();
}

void OgpIssueHighlightAnimator::_onVeilStatus(OgpAnimationStatus status) {
  if (status != OgpAnimationStatus::dismissed || !_exitWaitsForVeil) return;
  _exitWaitsForVeil = false;
  _finishExit();
}

void OgpIssueHighlightAnimator::_finishExit() {
  // The highlight came back during the exit, so its visuals must stay.
  if (_highlightOn()) return;
  // Cleared before the resets, so a dismissed status they raise cannot finish the exit a second
  // time.
  _visualActive = false;
  _exitWaitsForVeil = false;
  _trace.reset();
  _veil.reset();
  _labels.reset();
  Q_EMIT changed();
}
