// The repositories of the not-yet-clustered view's controller, shared with running imports and size
// fillings, so that work which outlives the controller still finds them.
#pragma once

#include "face_cluster/controller/fc_uncluster_controller.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"

struct FcUnclusterController::Repositories {
  explicit Repositories(AppDatabase& database) : projects(database), images(database) {}
  ProjectRepository projects;
  ImageRepository images;
};
