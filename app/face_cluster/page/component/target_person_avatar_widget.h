// The face thumbnail of one target person: its reference face cut live out of its reference photo, or a
// faint placeholder with a person icon when the person has no face or photo to show.
#pragma once

#include <QWidget>

#include <optional>

#include "app_export.h"
#include "data/face/face_model.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "page/component/face/face_box_avatar_widget.h"

class APP_EXPORT TargetPersonAvatarWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 8;

  TargetPersonAvatarWidget(const TargetPersonModel& person, double size = 140, int minDecodeWidth = 300,
                           FaceBoxAvatarWidget::DimensionsReader readDimensions = {}, QWidget* parent = nullptr);

  // The face record the avatar is cut for; none when the placeholder shows.
  static std::optional<FaceModel> avatarFace(const TargetPersonModel& person);

  // Null while the placeholder shows.
  FaceBoxAvatarWidget* avatar() const { return _avatar; }

 private:
  FaceBoxAvatarWidget* _avatar = nullptr;
};
