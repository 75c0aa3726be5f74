// Gives every stored photo of a project one status while no pick page of it is open, as the page would:
// each status is stored, the pick phase follows the marks (finished or not started with an active pick:
// picking; picking without one: not started), the project list hears of a changed phase and the browsers
// get a fresh snapshot. Stars, flags, recommendations, tags and remarks stay.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

#include "app_export.h"

class AppDatabase;
class EventBus;

struct PpStoredStatusReset {
  AppDatabase& database;
  EventBus* events = nullptr;                                       // none: nobody hears of the phase
  std::function<void(std::int64_t projectId)> afterStructureChange;  // none: no server
};

APP_EXPORT QCoro::Task<> ppSetAllStoredStatus(PpStoredStatusReset reset, std::int64_t projectId, std::int64_t status,
                                              std::int64_t pickMode);
