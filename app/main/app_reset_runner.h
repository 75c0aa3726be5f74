// The full data reset as the settings dialog runs it: the reset service on the app's database, whose
// release step closes and forgets the open database before anything is deleted.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "service/app_data_reset_service.h"

class AppDatabase;

// Runs one reset with the given progress callback; `database` must outlive every run.
APP_EXPORT std::function<QCoro::Task<>(AppDataResetService::Progress)> makeAppResetRunner(AppDatabase& database);
