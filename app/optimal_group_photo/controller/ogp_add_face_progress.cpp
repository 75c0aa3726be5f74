/*
 * Keeps one run's progress state, which freezes at closing: a late update can't overwrite the
 * closing message or the full fraction.
 */
#include "optimal_group_photo/controller/ogp_add_face_progress.h"

#include <algorithm>

void OgpAddFaceProgress::set(double fraction, const QString& text) {
  if (!_running) return;
  _fraction = std::max(0.0, std::min(fraction, 1.0));
  _text = text;
  Q_EMIT changed();
}

void OgpAddFaceProgress::close(const QString& message) {
  if (!_running) return;
  _fraction = 1.0;
  _text = message;
  _running = false;
  Q_EMIT changed();
}
