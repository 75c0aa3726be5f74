/*
 * Builds a project's two tags and uses them to swap its controllers in the registry and to take
 * them out again. The registry receives ownership, and the caller gets plain pointers, which
 * ogpRemoveDetailControllers later uses to tell that pair from a successor's.
 */
#include "optimal_group_photo/page/detail/ogp_detail_controller_tags.h"

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "routes/service_registry.h"

QString ogpUnclusterControllerTag(std::int64_t projectId) { return QStringLiteral("ogp-%1").arg(projectId); }

QString ogpDetailControllerTag(std::int64_t projectId) { return QStringLiteral("ogp-detail-%1").arg(projectId); }

OgpRegisteredDetailControllers ogpReplaceDetailControllers(ServiceRegistry& registry, std::int64_t projectId,
                                                           std::unique_ptr<OgpUnclusterController> uncluster,
                                                           std::unique_ptr<OgpProjectDetailController> detail) {
  const QString ucTag = ogpUnclusterControllerTag(projectId);
  const QString detailTag = ogpDetailControllerTag(projectId);
  // The tags depend on the project id alone, so an earlier page of project 7 used "ogp-7" and
  // "ogp-detail-7" too. Both old controllers go before either new one is put there.
  registry.remove<OgpUnclusterController>(ucTag);
  registry.remove<OgpProjectDetailController>(detailTag);
  OgpRegisteredDetailControllers registered;
  registered.uncluster = registry.put(std::move(uncluster), ucTag);
  registered.detail = registry.put(std::move(detail), detailTag);
  return registered;
}

void ogpRemoveDetailControllers(ServiceRegistry& registry, std::int64_t projectId,
                                const OgpRegisteredDetailControllers& registered) {
  const QString ucTag = ogpUnclusterControllerTag(projectId);
  const QString detailTag = ogpDetailControllerTag(projectId);
  // The given pointer is compared but not followed, so it may belong to a controller that is
  // already deleted. Each controller is checked by itself, and one registered later under the same
  // tag stays.
  if (registered.uncluster != nullptr && registry.find<OgpUnclusterController>(ucTag) == registered.uncluster) {
    registry.remove<OgpUnclusterController>(ucTag);
  }
  if (registered.detail != nullptr && registry.find<OgpProjectDetailController>(detailTag) == registered.detail) {
    registry.remove<OgpProjectDetailController>(detailTag);
  }
}
