// The pick and delivery tokens of pick projects: lookup (with the move of an older key-value pick token into
// the project row), making a token when none is usable, and checking a guest's token. Tokens are stored as
// they are (the link dialogs show the link again) and never logged. A project's link row is read again only
// once the database has changed since it was last read, so a guest's repeated checks cost no database
// call while a revoked or changed link is seen at its next check. UI thread only.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app_export.h"
#include "pick_photo/data/pp_project_repository.h"
#include "utils/async_turns.h"

class AppKeyValueStore;
class AppClock;

enum class PpLinkKind { Pick, Delivery };

class APP_EXPORT PpRemoteTokens {
 public:
  // The store is asked for only when a project has no pick token (the legacy key); it throws the state
  // error of a store not yet opened.
  PpRemoteTokens(AppDatabase& database, std::function<AppKeyValueStore&()> store, std::shared_ptr<AppClock> clock);
  ~PpRemoteTokens();
  PpRemoteTokens(const PpRemoteTokens&) = delete;
  PpRemoteTokens& operator=(const PpRemoteTokens&) = delete;

  // The usable token: present, not revoked, not expired.
  QCoro::Task<std::optional<QString>> usableToken(std::int64_t projectId, PpLinkKind kind);
  // The usable token, else a new one stored with the expiry of the project's code (a revoked code becomes 1).
  // Calls for one project and kind run one after the other, so overlapping calls return the same token.
  QCoro::Task<QString> ensureToken(std::int64_t projectId, PpLinkKind kind);
  // Whether `given` is the usable token; an empty text never is.
  QCoro::Task<bool> validate(std::int64_t projectId, PpLinkKind kind, QString given);

  static QString legacyPickTokenKey(std::int64_t projectId);

 private:
  using Key = std::pair<std::int64_t, PpLinkKind>;
  struct ReadLink {
    std::uint64_t generation = 0;  // the database's change generation before the row was read
    PpRemoteLinkRow row;
  };

  QCoro::Task<PpRemoteLinkRow> linkRow(std::int64_t projectId, PpLinkKind kind);
  QCoro::Task<> moveLegacyPickToken(std::int64_t projectId);
  QCoro::Task<QString> makeToken(std::int64_t projectId, PpLinkKind kind);
  std::int64_t nowMs() const;

  AppDatabase& _database;
  PpProjectRepository _projects;
  std::function<AppKeyValueStore&()> _store;
  std::shared_ptr<AppClock> _clock;
  std::map<Key, AsyncTurns> _ensuring;  // one entry per project and kind ever ensured: small
  std::map<Key, ReadLink> _read;         // rows with a token only: one per project and kind with a link
};
