// The repositories of the not-yet-clustered view's controller, shared with running imports and size
// fillings, so that work which outlives the controller still finds them.
#pragma once

#include "controller/face_cluster/fc_uncluster_controller.h"
#include "data/face_cluster/image_repository.h"
#include "data/face_cluster/project_repository.h"

struct FcUnclusterController::Repositories {
  explicit Repositories(AppDatabase& database) : projects(database), images(database) {}
  ProjectRepository projects;
  ImageRepository images;
};
