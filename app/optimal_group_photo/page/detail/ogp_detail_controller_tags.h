// The registry tags under which an open best-group project's two controllers are found: "ogp-" + id for
// the photo-adding controller, "ogp-detail-" + id for the detail controller.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "app_export.h"

class OgpProjectDetailController;
class OgpUnclusterController;
class ServiceRegistry;

APP_EXPORT QString ogpUnclusterControllerTag(std::int64_t projectId);
APP_EXPORT QString ogpDetailControllerTag(std::int64_t projectId);

struct OgpRegisteredDetailControllers {
  OgpUnclusterController* uncluster = nullptr;
  OgpProjectDetailController* detail = nullptr;
};

// Deletes the controllers left under the project's tags (an earlier page of the project), then registers
// the new ones, the photo-adding controller first; registering starts each.
APP_EXPORT OgpRegisteredDetailControllers ogpReplaceDetailControllers(
    ServiceRegistry& registry, std::int64_t projectId, std::unique_ptr<OgpUnclusterController> uncluster,
    std::unique_ptr<OgpProjectDetailController> detail);
// Closes and deletes both, when they are the ones given (a later page of the project may have replaced them).
APP_EXPORT void ogpRemoveDetailControllers(ServiceRegistry& registry, std::int64_t projectId,
                                           const OgpRegisteredDetailControllers& registered);
