#include "main/app_reset_runner.h"

#include "data/app_database.h"

namespace {

QCoro::Task<> runAppReset(AppDatabase* database, AppDataResetService::Progress progress) {
  AppDataResetService service([database] { return database->releaseForFullReset(); });
  co_await service.reset(std::move(progress));
}

}  // namespace

std::function<QCoro::Task<>(AppDataResetService::Progress)> makeAppResetRunner(AppDatabase& database) {
  return [database = &database](AppDataResetService::Progress progress) { return runAppReset(database, std::move(progress)); };
}
