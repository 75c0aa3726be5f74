#include "group_photo_roster/page/detail/gpr_roster_id_avatar.h"

#include <QPainter>

#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "page/component/face/face_box_avatar_widget.h"

namespace {

FaceLandmarks landmarksOf(const std::optional<QByteArray>& blob) {
  FaceLandmarks landmarks;
  const std::optional<GprFaceLandmark> decoded = gprDecodeLandmarkBlob(blob);
  if (!decoded) return landmarks;
  for (std::size_t i = 0; i < decoded->points.size(); ++i) {
    landmarks.values[2 * i] = decoded->points[i].x;
    landmarks.values[2 * i + 1] = decoded->points[i].y;
  }
  return landmarks;
}

std::optional<FaceModel> boundFaceOnGroupPhoto(const GprIdImage& photo, const std::vector<GprGroupFace>& groupFaces,
                                               const std::optional<GprGroupImage>& groupImage) {
  const auto bound = std::ranges::find_if(groupFaces, [&](const GprGroupFace& face) { return face.idImageId == photo.id; });
  if (bound == groupFaces.end() || !groupImage || groupImage->storedPath.trimmed().isEmpty()) return std::nullopt;
  FaceModel face;
  face.id = bound->id;
  face.imageId = groupImage->id;
  face.x = bound->x;
  face.y = bound->y;
  face.width = bound->width;
  face.height = bound->height;
  face.confidence = bound->confidence;
  face.feature = bound->feature;
  face.landmarks = landmarksOf(bound->landmarkBlob);
  face.image = ImageModel{.id = groupImage->id,
                          .projectId = photo.projectId,
                          .path = groupImage->storedPath,
                          .width = groupImage->width,
                          .height = groupImage->height,
                          .fileSize = std::nullopt,
                          .isDeleted = false};
  return face;
}

std::optional<FaceModel> avatarBoxOnOwnPhoto(const GprIdImage& photo) {
  double x = photo.avatarX.value_or(0);
  double y = photo.avatarY.value_or(0);
  double w = photo.avatarW.value_or(0);
  double h = photo.avatarH.value_or(0);
  if ((w <= 0 || h <= 0) && photo.width.value_or(0) > 0 && photo.height.value_or(0) > 0) {
    x = 0;
    y = 0;
    w = double(*photo.width);
    h = double(*photo.height);
  }
  if (w <= 0 || h <= 0) return std::nullopt;
  FaceModel face;
  face.id = photo.id;
  face.imageId = photo.id;
  face.x = x;
  face.y = y;
  face.width = w;
  face.height = h;
  face.feature = photo.feature;
  face.image = ImageModel{.id = photo.id,
                          .projectId = photo.projectId,
                          .path = photo.storedPath,
                          .width = photo.width,
                          .height = photo.height,
                          .fileSize = std::nullopt,
                          .isDeleted = false};
  return face;
}

void paintPerson(QPainter& painter, QRectF box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 70));
  const double unit = box.width() / 4;
  const QPointF centre = box.center();
  painter.drawEllipse(QRectF(centre.x() - unit / 2, centre.y() - unit, unit, unit));
  painter.drawChord(QRectF(centre.x() - unit, centre.y() + unit * 0.15, 2 * unit, 1.6 * unit), 0, 180 * 16);
}

}  // namespace

std::optional<FaceModel> gprRosterIdAvatarFace(const GprIdImage& photo, const std::vector<GprGroupFace>& groupFaces,
                                               const std::optional<GprGroupImage>& groupImage) {
  if (GprProjectDetailController::idStoredPathIsSynthesizedPortraitFromGroup(photo.storedPath)) {
    return boundFaceOnGroupPhoto(photo, groupFaces, groupImage);
  }
  return avatarBoxOnOwnPhoto(photo);
}

GprRosterIdAvatar::GprRosterIdAvatar(std::optional<FaceModel> face, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("avatar"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kSide, kSide);
  if (face) {
    _avatar = new FaceBoxAvatarWidget(std::move(*face),
                                      FaceBoxAvatarOptions{.size = kAvatarSide, .minDecodeWidth = 200, .borderRadius = 38},
                                      {}, this);
    _avatar->setGeometry((kSide - kAvatarSide) / 2, (kSide - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
    _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void GprRosterIdAvatar::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _hovered = true;
  update();
}

void GprRosterIdAvatar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  update();
}

void GprRosterIdAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF inner((kSide - kAvatarSide) / 2.0, (kSide - kAvatarSide) / 2.0, kAvatarSide, kAvatarSide);
  if (!_avatar) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128, 40));
    painter.drawEllipse(inner);
    paintPerson(painter, inner);
  }
  if (_hovered) {
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.75, 0.75, kSide - 1.5, kSide - 1.5));
  }
}
