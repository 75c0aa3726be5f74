// The repositories of the scene editor, shared with its operations so that an answer arriving after the
// dialog has gone still finds them.
#pragma once

#include <memory>

#include "data/face_cluster/fc_scene_repository.h"
#include "data/face_cluster/image_repository.h"
#include "data/face_cluster/project_repository.h"
#include "page/component/face_cluster/fc_edit_scenes_dialog.h"

struct FcEditScenesDialog::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : scenes(database, clock), images(database, clock), projects(database, clock) {}

  FcSceneRepository scenes;
  ImageRepository images;
  ProjectRepository projects;
};
