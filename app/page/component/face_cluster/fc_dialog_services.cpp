#include "page/component/face_cluster/fc_dialog_services.h"

#include "data/app_database.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/overlay_view_util.h"

FcDialogServices resolvedFcDialogServices(FcDialogServices services) {
  if (services.database == nullptr) services.database = &AppDatabase::instance();
  if (services.events == nullptr) services.events = &bus();
  if (!services.clock) services.clock = systemAppClock();
  if (!services.view) services.view = std::make_shared<OverlayViewUtil>(nullptr, services.clock);
  const FilePickers system = systemFilePickers();
  if (!services.pickers.pickFiles) services.pickers.pickFiles = system.pickFiles;
  if (!services.pickers.pickFolder) services.pickers.pickFolder = system.pickFolder;
  return services;
}

QString fcPersonDisplayName(std::int64_t clusterId, const std::optional<QString>& name) {
  return name ? *name : QStringLiteral("人物 #%1").arg(clusterId);
}
