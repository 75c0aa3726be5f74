// The pick link, delivery link and thumbnail columns of pp_projects.
#include <algorithm>
#include <string>

#include "data/app_database.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_sql.h"

namespace {

// Used when storing and when reading, so a value that reached the column by another way is still
// brought into range: 300 gives 500, 9000 gives 4000 and 1280 stays.
std::int64_t clampedThumbEdge(std::int64_t pixels) {
  return std::max(PpProjectRepository::kMinThumbMaxEdge, std::min(pixels, PpProjectRepository::kMaxThumbMaxEdge));
}

}  // namespace

// The shared writer for single columns. `column` crosses to the database thread as a bare pointer,
// so it must be a literal or another string that outlives the task. The row's updated_at is left
// as it was.
QCoro::Task<> PpProjectRepository::setColumn(std::int64_t projectId, const char* column, QVariant value) {
  auto task = _database.run([projectId, column, value = std::move(value)](SqliteConnection& db) {
    pp_sql::updateRowById(db, "pp_projects", {{column, value}}, projectId);
  });
  co_await task;
}

// Token and expiry go into one update, so a reader does not see a new token with the old expiry.
// An absent value is written as NULL, which is how a link is cleared; the validity code is not
// touched.
QCoro::Task<> PpProjectRepository::setLinkToken(std::int64_t projectId, LinkColumns link, std::optional<QString> token,
                                                std::optional<std::int64_t> expiresAt) {
  auto task = _database.run([projectId, link, token = std::move(token), expiresAt](SqliteConnection& db) {
    pp_sql::updateRowById(db, "pp_projects",
                          {{link.token, pp_sql::textOrNull(token)}, {link.expiresAt, pp_sql::integerOrNull(expiresAt)}},
                          projectId);
  });
  co_await task;
}

// The columns of either link are renamed to token, expires_at and validity, so
// PpRemoteLinkRow::fromMap reads both links alike. Only the fixed names in LinkColumns are joined
// into the SQL text; the id is bound.
QCoro::Task<PpRemoteLinkRow> PpProjectRepository::getLinkRow(std::int64_t projectId, LinkColumns link) {
  auto task = _database.run([projectId, link](SqliteConnection& db) {
    const std::string token(link.token);
    // The CASE has no ELSE, so a token stored as a number or blob comes back as NULL and counts as
    // no token.
    const std::string sql = "SELECT CASE typeof(" + token + ") WHEN 'text' THEN " + token + " END AS token, " +
        link.expiresAt + " AS expires_at, " + link.validity + " AS validity FROM pp_projects WHERE id = ?";
    // A missing project reads like a project without a link: no token, no expiry and code 1.
    return pp_sql::selectOne<PpRemoteLinkRow>(db, sql, projectId).value_or(PpRemoteLinkRow{});
  });
  co_return co_await task;
}

QCoro::Task<> PpProjectRepository::setRemotePickToken(std::int64_t projectId, std::optional<QString> token,
                                                      std::optional<std::int64_t> expiresAt) {
  return setLinkToken(projectId, kPickLink, std::move(token), expiresAt);
}

// The token stays as it is, so a link's end can be moved without issuing a new link.
QCoro::Task<> PpProjectRepository::setRemotePickTokenExpiresAt(std::int64_t projectId, std::optional<std::int64_t> expiresAt) {
  return setColumn(projectId, kPickLink.expiresAt, pp_sql::integerOrNull(expiresAt));
}

// The code is checked before it is written: 5 is stored as 5, while 6 or -1 becomes 1.
QCoro::Task<> PpProjectRepository::setRemotePickTokenValidity(std::int64_t projectId, std::int64_t code) {
  return setColumn(projectId, kPickLink.validity, pp_sql::integer(PpRemoteLinkRow::validCode(code)));
}

// Wraps the common row in the pick link's own type, so the compiler tells pick rows from delivery
// rows.
QCoro::Task<RemotePickTokenRow> PpProjectRepository::getRemotePickTokenRow(std::int64_t projectId) {
  auto reading = getLinkRow(projectId, kPickLink);
  co_return RemotePickTokenRow{co_await reading};
}

// Goes through the full link row to share its fallback: an unknown project or an unusable code
// gives 1.
QCoro::Task<std::int64_t> PpProjectRepository::getRemotePickTokenValidity(std::int64_t projectId) {
  auto reading = getLinkRow(projectId, kPickLink);
  co_return (co_await reading).validity;
}

QCoro::Task<std::int64_t> PpProjectRepository::getRemotePickThumbMaxEdge(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return remotePickThumbMaxEdge(db, projectId); });
  co_return co_await task;
}

// Must run on the database thread, with that thread's connection; getRemotePickThumbMaxEdge is the
// way in from elsewhere.
std::int64_t PpProjectRepository::remotePickThumbMaxEdge(SqliteConnection& db, std::int64_t projectId) {
  SqliteStatement statement = db.prepare("SELECT remote_pick_thumb_max_edge FROM pp_projects WHERE id = ?");
  statement.bind(1, projectId);
  std::optional<QString> stored;
  // A missing row and a NULL both leave `stored` empty and end at 1280. The value is read as text,
  // so one stored as a number and one stored as digits go through the same parser.
  if (statement.step() && !statement.isNull(0)) stored = statement.text(0);
  return clampedThumbEdge(pp_sql::parseInteger(stored).value_or(kDefaultThumbMaxEdge));
}

QCoro::Task<> PpProjectRepository::setRemotePickThumbMaxEdge(std::int64_t projectId, std::int64_t pixels) {
  return setColumn(projectId, "remote_pick_thumb_max_edge", pp_sql::integer(clampedThumbEdge(pixels)));
}

QCoro::Task<> PpProjectRepository::setRemoteDeliveryToken(std::int64_t projectId, std::optional<QString> token,
                                                          std::optional<std::int64_t> expiresAt) {
  return setLinkToken(projectId, kDeliveryLink, std::move(token), expiresAt);
}

// Changes the delivery link's expiry alone; nullopt stores NULL.
QCoro::Task<> PpProjectRepository::setRemoteDeliveryTokenExpiresAt(std::int64_t projectId,
                                                                   std::optional<std::int64_t> expiresAt) {
  return setColumn(projectId, kDeliveryLink.expiresAt, pp_sql::integerOrNull(expiresAt));
}

QCoro::Task<> PpProjectRepository::setRemoteDeliveryTokenValidity(std::int64_t projectId, std::int64_t code) {
  return setColumn(projectId, kDeliveryLink.validity, pp_sql::integer(PpRemoteLinkRow::validCode(code)));
}

QCoro::Task<RemoteDeliveryTokenRow> PpProjectRepository::getRemoteDeliveryTokenRow(std::int64_t projectId) {
  auto reading = getLinkRow(projectId, kDeliveryLink);
  co_return RemoteDeliveryTokenRow{co_await reading};
}

// Has the same fallback as the pick link's validity, on the delivery columns.
QCoro::Task<std::int64_t> PpProjectRepository::getRemoteDeliveryTokenValidity(std::int64_t projectId) {
  auto reading = getLinkRow(projectId, kDeliveryLink);
  co_return (co_await reading).validity;
}

QCoro::Task<std::optional<QString>> PpProjectRepository::getRemoteDeliveryRootPath(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) -> std::optional<QString> {
    SqliteStatement statement = db.prepare("SELECT remote_delivery_root_path FROM pp_projects WHERE id = ?");
    statement.bind(1, projectId);
    // The step has to come first: without a row there is no column to test, and the short circuit
    // skips the test.
    if (!statement.step() || statement.isNull(0)) return std::nullopt;
    QString path = statement.text(0);
    if (path.isEmpty()) return std::nullopt;
    return path;
  });
  co_return co_await task;
}

// An empty path reads back as none, so storing one clears the folder.
QCoro::Task<> PpProjectRepository::setRemoteDeliveryRootPath(std::int64_t projectId, QString folderPath) {
  return setColumn(projectId, "remote_delivery_root_path", folderPath);
}
