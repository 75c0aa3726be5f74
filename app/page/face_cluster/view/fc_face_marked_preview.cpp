/*
 * Draws face frames over the card that the base preview paints. setFaces replaces the boxes, their
 * recorded size and the shown person together and asks for a repaint, so paintEvent works from one
 * matching set.
 */
#include "page/face_cluster/view/fc_face_marked_preview.h"

#include <QPainter>

void FcFaceMarkedPreview::setFaces(std::vector<FaceModel> faces, std::optional<QSize> photoSize,
                                   std::optional<std::int64_t> shownClusterId) {
  _faces = std::move(faces);
  _recordedSize = photoSize;
  _shownClusterId = shownClusterId;
  update();
}

void FcFaceMarkedPreview::clearFaces() { setFaces({}, std::nullopt, std::nullopt); }

bool FcFaceMarkedPreview::isHighlighted(const FaceModel& face) const {
  // With person 7 shown, a face of cluster 7 matches and a face without a cluster does not; with
  // nobody shown, only faces without a cluster match.
  return _shownClusterId ? face.clusterId == _shownClusterId : !face.clusterId.has_value();
}

void FcFaceMarkedPreview::paintEvent(QPaintEvent* event) {
  FcPhotoHoverPreview::paintEvent(event);
  if (_faces.empty() || !_recordedSize || _recordedSize->isEmpty()) return;
  // The card has the photo's shape, so one scale maps the recorded pixels onto it.
  const QRectF card = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  // A photo recorded 4000 wide on a card 400 wide gives 0.1, so a box at x 1000 starts 100 right
  // of the card's edge.
  const double scale = card.width() / _recordedSize->width();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const FaceModel& face : _faces) {
    painter.setPen(QPen(isHighlighted(face) ? QColor::fromRgba(0xFF00E64B) : QColor(Qt::white), 2));
    painter.drawRect(QRectF(card.left() + face.x * scale, card.top() + face.y * scale, face.width * scale, face.height * scale));
  }
}
