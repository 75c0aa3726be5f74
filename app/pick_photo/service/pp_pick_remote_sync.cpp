#include "pick_photo/service/pp_pick_remote_sync.h"

#include <QVariant>

#include "utils/event_bus.h"

void ppNotifyDesktopOfRemoteChange(EventBus& bus, const PpPickRemoteSyncPayload& change) {
  bus.emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(static_cast<qlonglong>(change.projectId)));
  if (change.refreshPhase || change.imageDbId || change.refreshSettings)
    bus.emit(QString::fromLatin1(kPpPickRemoteSyncEvent), QVariant::fromValue(change));
}
