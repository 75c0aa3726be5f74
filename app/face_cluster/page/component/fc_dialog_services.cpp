/*
 * Fills the empty optional members of the services with defaults and returns the completed copy,
 * keeping what the caller supplied.
 */
#include "face_cluster/page/component/fc_dialog_services.h"

#include "page/component/common/overlay_view_util.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/component/start_clustering_confirm_dialog.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

FcDialogServices resolvedFcDialogServices(FcDialogServices services) {
  // `Q_ASSERT` checks only in debug builds, so the caller has to provide these three in any case.
  Q_ASSERT(services.database != nullptr && services.events != nullptr && services.clock);
  if (!services.view) services.view = std::make_shared<OverlayViewUtil>(nullptr, services.clock);
  services.pickers = withSystemFilePickers(std::move(services.pickers));
  if (!services.askStartClustering) services.askStartClustering = &StartClusteringConfirmDialog::ask;
  if (!services.makeNameLine) {
    EventBus* events = services.events;
    // Captures only the bus pointer, because `services` is a local that ends with this call. The
    // bus must outlive every use of this function.
    services.makeNameLine = [events](std::int64_t clusterId, std::optional<QString> name, FcRenamePerson rename,
                                     int fontSize) -> std::unique_ptr<QWidget> {
      return std::make_unique<EditableClusterNameWidget>(clusterId, std::move(name), std::move(rename), fontSize, *events);
    };
  }
  return services;
}
