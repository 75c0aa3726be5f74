// The defect highlight's three animations and their order: the veil fades in while the frames of the
// highlighted faces are traced, the labels fade in once the trace is complete, and leaving runs them back
// before everything is reset. Without highlighted faces only the veil moves; trace and labels stand at their end.
#pragma once

#include <QObject>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_progress_animation.h"

class APP_EXPORT OgpIssueHighlightAnimator : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTraceMs = 780;
  static constexpr int kVeilMs = 280;
  static constexpr int kLabelMs = 300;

  // `highlightOn` and `highlightedFaceCount` read the overlay's current inputs.
  OgpIssueHighlightAnimator(std::function<bool()> highlightOn, std::function<int()> highlightedFaceCount,
                            QObject* parent = nullptr);

  // The highlight is shown, entering or leaving.
  bool visualActive() const { return _visualActive; }
  // Eased values for the painters.
  double traceProgress() const;
  double veilProgress() const;
  double labelProgress() const;

  // The highlight was switched on (or is on from the start).
  void play();
  // The marks changed while the highlight stays on: the trace starts again from 0 so the labels follow it.
  void replay();
  // The highlight was switched off.
  void playExit();

  OgpProgressAnimation& trace() { return _trace; }
  OgpProgressAnimation& veil() { return _veil; }
  OgpProgressAnimation& labels() { return _labels; }

 Q_SIGNALS:
  // Any value or the active flag changed: repaint.
  void changed();

 private:
  void _onTraceStatus(OgpAnimationStatus status);
  void _onVeilStatus(OgpAnimationStatus status);
  void _finishExit();

  std::function<bool()> _highlightOn;
  std::function<int()> _highlightedFaceCount;
  OgpProgressAnimation _trace{kTraceMs};
  OgpProgressAnimation _veil{kVeilMs};
  OgpProgressAnimation _labels{kLabelMs};
  bool _visualActive = false;
  bool _exitWaitsForVeil = false;
};
