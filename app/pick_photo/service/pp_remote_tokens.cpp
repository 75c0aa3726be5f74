#include "pick_photo/service/pp_remote_tokens.h"

#include "pick_photo/service/pp_remote_token_validity.h"
#include "pick_photo/service/pp_token_text.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"
#include "utils/shared_completion.h"

// Marks one ensure as under way for its key until it ends, however it ends.
class PpRemoteTokens::EnsureInFlight {
 public:
  EnsureInFlight(std::map<Key, std::shared_ptr<SharedCompletion>>& ensuring, Key key)
      : _ensuring(ensuring), _key(key), _completion(std::make_shared<SharedCompletion>()) {
    _ensuring.emplace(_key, _completion);
  }
  ~EnsureInFlight() {
    _ensuring.erase(_key);
    _completion->complete();
  }
  EnsureInFlight(const EnsureInFlight&) = delete;
  EnsureInFlight& operator=(const EnsureInFlight&) = delete;

 private:
  std::map<Key, std::shared_ptr<SharedCompletion>>& _ensuring;
  Key _key;
  std::shared_ptr<SharedCompletion> _completion;
};

PpRemoteTokens::PpRemoteTokens(AppDatabase& database, std::function<AppKeyValueStore&()> store,
                               std::shared_ptr<AppClock> clock)
    : _projects(database, clock), _store(std::move(store)), _clock(std::move(clock)) {}

PpRemoteTokens::~PpRemoteTokens() = default;

QString PpRemoteTokens::legacyPickTokenKey(std::int64_t projectId) {
  return QStringLiteral("remote_pick_token_") + QString::number(projectId);
}

std::int64_t PpRemoteTokens::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<PpRemoteLinkRow> PpRemoteTokens::linkRow(std::int64_t projectId, PpLinkKind kind) {
  if (kind == PpLinkKind::Delivery) co_return co_await _projects.getRemoteDeliveryTokenRow(projectId);
  PpRemoteLinkRow row = co_await _projects.getRemotePickTokenRow(projectId);
  if (!row.token) {
    co_await moveLegacyPickToken(projectId);
    row = co_await _projects.getRemotePickTokenRow(projectId);
  }
  co_return row;
}

QCoro::Task<> PpRemoteTokens::moveLegacyPickToken(std::int64_t projectId) {
  const QString key = legacyPickTokenKey(projectId);
  const std::optional<QString> legacy = _store().readString(key);
  if (!legacy || legacy->isEmpty()) co_return;
  co_await _projects.setRemotePickToken(projectId, *legacy, std::nullopt);
  _store().remove(key);
}

QCoro::Task<std::optional<QString>> PpRemoteTokens::usableToken(std::int64_t projectId, PpLinkKind kind) {
  const PpRemoteLinkRow row = co_await linkRow(projectId, kind);
  if (!row.token || row.validity == PickRemoteTokenValidity::kRevoked ||
      PickRemoteTokenValidity::isExpired(row.expiresAt, nowMs()))
    co_return std::nullopt;
  co_return row.token;
}

QCoro::Task<QString> PpRemoteTokens::ensureToken(std::int64_t projectId, PpLinkKind kind) {
  const Key key{projectId, kind};
  // Each finished ensure may have stored a token; the loop ends when no other ensure of the key is under way.
  for (auto running = _ensuring.find(key); running != _ensuring.end(); running = _ensuring.find(key))
    co_await SharedCompletion::wait(running->second);
  const EnsureInFlight inFlight(_ensuring, key);
  if (std::optional<QString> token = co_await usableToken(projectId, kind)) co_return *token;
  co_return co_await makeToken(projectId, kind);
}

QCoro::Task<QString> PpRemoteTokens::makeToken(std::int64_t projectId, PpLinkKind kind) {
  const QString token = ppRandomToken();
  const bool pick = kind == PpLinkKind::Pick;
  std::int64_t code = pick ? co_await _projects.getRemotePickTokenValidity(projectId)
                           : co_await _projects.getRemoteDeliveryTokenValidity(projectId);
  if (code == PickRemoteTokenValidity::kRevoked) {
    code = PpRemoteLinkRow::kDefaultValidity;
    if (pick)
      co_await _projects.setRemotePickTokenValidity(projectId, code);
    else
      co_await _projects.setRemoteDeliveryTokenValidity(projectId, code);
  }
  const std::optional<std::int64_t> expiry = PickRemoteTokenValidity::expiresAtMs(code, nowMs());
  if (pick)
    co_await _projects.setRemotePickToken(projectId, token, expiry);
  else
    co_await _projects.setRemoteDeliveryToken(projectId, token, expiry);
  co_return token;
}

QCoro::Task<bool> PpRemoteTokens::validate(std::int64_t projectId, PpLinkKind kind, QString given) {
  if (given.isEmpty()) co_return false;
  const std::optional<QString> token = co_await usableToken(projectId, kind);
  co_return token && ppTokensEqual(*token, given);
}
