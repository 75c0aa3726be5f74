// The repositories and the bake service one detail controller holds over the shared database.
#pragma once

#include <memory>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"
#include "optimal_group_photo/data/ogp_baked_repositories.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"
#include "optimal_group_photo/service/import/ogp_image_bake_service.h"

// Bundles the data access of one detail controller, so that every member works on the same
// database and those that need the time share one clock. The bake service also gets the import
// engine.
struct OgpProjectDetailController::Repositories {
  Repositories(AppDatabase& database, OgpImportEngine& engine, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock),
        images(database, clock),
        clusters(database, clock),
        replacements(database, clock),
        aiEdits(database, clock),
        bakedImages(database, clock),
        bakedFaces(database),
        bake(database, engine, clock) {}

  // Members are built in the order declared here, whatever the initializer list says, and
  // destroyed in reverse, so bake goes before the repositories. Keep both lists in the same order
  // when adding one.
  OgpProjectRepository projects;
  OgpImageRepository images;
  OgpClusterRepository clusters;
  OgpReplacementRepository replacements;
  OgpAiInpaintEditRepository aiEdits;
  OgpBakedImageRepository bakedImages;
  OgpBakedFaceRepository bakedFaces;
  OgpImageBakeService bake;
};
