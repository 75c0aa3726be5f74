#include "face_cluster/page/component/target_person_avatar_widget.h"

#include <QVBoxLayout>

TargetPersonAvatarWidget::TargetPersonAvatarWidget(const TargetPersonModel& person, double size, int minDecodeWidth,
                                                   FaceBoxAvatarWidget::DimensionsReader readDimensions,
                                                   QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const std::optional<FaceModel> face = avatarFace(person);
  if (!face) {
    layout->addWidget(faceBoxPlaceholder(kCornerRadius, size).release());
    return;
  }
  FaceBoxAvatarOptions options{.size = size, .minDecodeWidth = minDecodeWidth, .borderRadius = kCornerRadius};
  _avatar = new FaceBoxAvatarWidget(*face, options, std::move(readDimensions), this);
  layout->addWidget(_avatar);
}

std::optional<FaceModel> TargetPersonAvatarWidget::avatarFace(const TargetPersonModel& person) {
  if (!person.face || !person.image || person.image->path.isEmpty()) return std::nullopt;
  const TargetPersonFaceModel& source = *person.face;
  const TargetPersonImageModel& photo = *person.image;
  FaceModel face;
  face.id = source.id;
  face.imageId = photo.id;
  face.clusterId = person.clusterId;
  face.x = source.x;
  face.y = source.y;
  face.width = source.width;
  face.height = source.height;
  face.confidence = source.confidence;
  face.feature = source.feature.value_or(QByteArray());
  face.landmarks = source.landmarks;
  ImageModel image;
  image.id = photo.id;
  image.projectId = photo.projectId;
  image.path = photo.path;
  image.width = photo.width;
  image.height = photo.height;
  image.fileSize = photo.fileSize;
  image.isDeleted = false;
  face.image = image;
  return face;
}
