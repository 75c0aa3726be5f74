// A pick run over one project's photos: at most three engine analyses at once in import order, each photo's
// AI marks stored as its result arrives (a failing photo is stored as done with no marks), and, when the
// settings ask for it, the duplicate pass over the analysed photos' hashes. A stop request starts nothing
// more, lets the analyses in flight finish and skips the duplicate pass.
#pragma once

#include <QString>
#include <bridge/records/smart_pick.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_smart_pick_settings.h"
#include "smart_pick/service/sp_duplicate_groups.h"

class AppDatabase;
class SpAnalysisEngine;
class SpImageRepository;

class APP_EXPORT SpSmartPickAnalysisService {
 public:
  static constexpr int kMaxInFlight = 3;

  using StopRequested = std::function<bool()>;
  // Reloads the view after a change to these photos' rows.
  using Refresh = std::function<QCoro::Task<>(std::vector<std::int64_t> changedImageIds)>;
  using Progress = std::function<void(int finished, int total)>;

  // Both outlive the service.
  SpSmartPickAnalysisService(AppDatabase& database, SpAnalysisEngine& engine);

  // None when the models are ready, else the message to show.
  QCoro::Task<std::optional<QString>> ensureEnginesReady();
  static bridge::SpSmartPickAnalysisParams paramsFromSettings(const SpSmartPickSettings& settings);
  // None when the run ended (completely or stopped); the text of ensureEnginesReady when the models are not
  // ready, and then nothing is touched. Failures to read the photos or of the duplicate writes propagate.
  // Once `superseded` (none: never) says true, the run writes, reports and refreshes nothing more: a newer
  // run or a stop owns the photos' states (it also counts as a stop request).
  QCoro::Task<std::optional<QString>> runForProject(StopRequested stop, Refresh refresh, Progress progress,
                                                    std::int64_t projectId, SpSmartPickSettings settings,
                                                    StopRequested superseded = {});
  // Writes each analysed photo's duplicate flag, then refreshes those photos once; nothing at all for no
  // photos. Stops
  // writing once `superseded` (none: never) says true.
  static QCoro::Task<> applyDuplicateClustersByHamming(int maxDistance, Refresh refresh, SpImageRepository& images,
                                                       std::vector<SpDupAnalyzed> analyzed,
                                                       StopRequested superseded = {});

 private:
  struct Run;
  static QCoro::Task<> analyzeOne(std::shared_ptr<Run> run, std::int64_t imageId, QString path);
  static QCoro::Task<> storeResult(std::shared_ptr<Run> run, std::int64_t imageId,
                                   bridge::SpSmartPickAnalysisOutput output);
  static void freeSlot(Run& run);
  // `error` goes to the log, `reason` (the user's words) with the photo.
  static QCoro::Task<> storeFailure(std::shared_ptr<Run> run, std::int64_t imageId, QString path, QString error,
                                    QString reason);

  AppDatabase& _database;
  SpAnalysisEngine& _engine;
};
