// The repositories of one pick page, shared with its running work so that an answer arriving after the
// page went still finds them.
#pragma once

#include <memory>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"

struct PickPhotoController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : database(database), projects(database, clock), images(database), settings(database), packages(database) {}
  AppDatabase& database;
  PpProjectRepository projects;
  PpImageRepository images;
  PpSettingsRepository settings;
  PpProjectUpsellPackageRepository packages;
};
