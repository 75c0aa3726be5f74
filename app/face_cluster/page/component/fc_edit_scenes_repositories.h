// The repositories of the scene editor, shared with its operations so that an answer arriving after the
// dialog has gone still finds them.
#pragma once

#include <memory>

#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "face_cluster/page/component/fc_edit_scenes_dialog.h"

struct FcEditScenesDialog::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : scenes(database, clock), images(database, clock), projects(database, clock) {}

  FcSceneRepository scenes;
  ImageRepository images;
  ProjectRepository projects;
};
