// What the desktop hears after a browser stored a change: "pp_project_updated" with the project id always,
// and "pp_pick_remote_sync" naming what to reload when the phase, a photo or the package selection changed.
#pragma once

#include <QMetaType>

#include <cstdint>
#include <optional>

#include "app_export.h"

class EventBus;

inline constexpr char kPpProjectUpdatedEvent[] = "pp_project_updated";
inline constexpr char kPpPickRemoteSyncEvent[] = "pp_pick_remote_sync";

struct APP_EXPORT PpPickRemoteSyncPayload {
  std::int64_t projectId = 0;
  bool refreshPhase = false;
  std::optional<std::int64_t> imageDbId;
  bool refreshSettings = false;
  bool operator==(const PpPickRemoteSyncPayload&) const = default;
};
Q_DECLARE_METATYPE(PpPickRemoteSyncPayload)

APP_EXPORT void ppNotifyDesktopOfRemoteChange(EventBus& bus, const PpPickRemoteSyncPayload& change);
