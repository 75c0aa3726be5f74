// Pick projects (pp_projects) with their link, thumbnail and delivery columns, and their data folders.
// Stateless over the shared database; database failures reach the caller, folder failures are only logged.
#pragma once

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/data/pp_remote_link_row.h"
#include "utils/app_clock.h"

class AppDatabase;

class SqliteConnection;

class APP_EXPORT PpProjectRepository {
 public:
  static constexpr std::int64_t kDefaultThumbMaxEdge = 1280;
  static constexpr std::int64_t kMinThumbMaxEdge = 500;
  static constexpr std::int64_t kMaxThumbMaxEdge = 4000;

  explicit PpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<std::optional<PpProject>> getProject(std::int64_t projectId);
  // getProject and getRemotePickThumbMaxEdge on the database thread's connection, for a read that joins
  // others in one turn.
  static std::optional<PpProject> projectById(SqliteConnection& db, std::int64_t projectId);
  static std::int64_t remotePickThumbMaxEdge(SqliteConnection& db, std::int64_t projectId);
  // Newest first.
  QCoro::Task<std::vector<PpProject>> getAllProjects();
  // A new project with its id-based data folder; its links valid for three days. No settings row yet.
  QCoro::Task<std::int64_t> createProject(QString name, QString folderPath, std::optional<std::int64_t> presetId);
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // The number of rows deleted; the data folders go too, the photo folder never.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);
  // Recounts photos and selected photos (status 1 in every pick mode).
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  // The phase clamped to 0..3.
  QCoro::Task<> updatePickPhase(std::int64_t projectId, std::int64_t phase);

  // Whether a pick project other than `exceptProjectId` resolves its data folder to `folder`: a name-based
  // folder can be the folder of an older project whose name has the same safe form.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

  QCoro::Task<> setRemotePickToken(std::int64_t projectId, std::optional<QString> token, std::optional<std::int64_t> expiresAt);
  QCoro::Task<> setRemotePickTokenExpiresAt(std::int64_t projectId, std::optional<std::int64_t> expiresAt);
  // A code outside 0..5 is stored as 1.
  QCoro::Task<> setRemotePickTokenValidity(std::int64_t projectId, std::int64_t code);
  QCoro::Task<RemotePickTokenRow> getRemotePickTokenRow(std::int64_t projectId);
  QCoro::Task<std::int64_t> getRemotePickTokenValidity(std::int64_t projectId);
  // 1280 for a missing project or an unreadable value; always within 500..4000.
  QCoro::Task<std::int64_t> getRemotePickThumbMaxEdge(std::int64_t projectId);
  QCoro::Task<> setRemotePickThumbMaxEdge(std::int64_t projectId, std::int64_t pixels);

  QCoro::Task<> setRemoteDeliveryToken(std::int64_t projectId, std::optional<QString> token,
                                       std::optional<std::int64_t> expiresAt);
  QCoro::Task<> setRemoteDeliveryTokenExpiresAt(std::int64_t projectId, std::optional<std::int64_t> expiresAt);
  QCoro::Task<> setRemoteDeliveryTokenValidity(std::int64_t projectId, std::int64_t code);
  QCoro::Task<RemoteDeliveryTokenRow> getRemoteDeliveryTokenRow(std::int64_t projectId);
  QCoro::Task<std::int64_t> getRemoteDeliveryTokenValidity(std::int64_t projectId);
  // None for a missing project, NULL or empty text.
  QCoro::Task<std::optional<QString>> getRemoteDeliveryRootPath(std::int64_t projectId);
  QCoro::Task<> setRemoteDeliveryRootPath(std::int64_t projectId, QString folderPath);

 private:
  // The columns of one link: token, expiry, validity.
  struct LinkColumns {
    const char* token;
    const char* expiresAt;
    const char* validity;
  };
  static constexpr LinkColumns kPickLink{"remote_pick_token", "remote_pick_token_expires_at", "remote_pick_token_validity"};
  static constexpr LinkColumns kDeliveryLink{"remote_delivery_token", "remote_delivery_token_expires_at",
                                             "remote_delivery_token_validity"};

  std::int64_t nowMs() const;
  QCoro::Task<> setColumn(std::int64_t projectId, const char* column, QVariant value);
  QCoro::Task<> setLinkToken(std::int64_t projectId, LinkColumns link, std::optional<QString> token,
                             std::optional<std::int64_t> expiresAt);
  QCoro::Task<PpRemoteLinkRow> getLinkRow(std::int64_t projectId, LinkColumns link);
  // Deletes the name-based folder of `name` unless another project (than `exceptProjectId`) resolves to it.
  QCoro::Task<> deleteNameFolderUnlessShared(QString name, std::optional<std::int64_t> exceptProjectId);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
