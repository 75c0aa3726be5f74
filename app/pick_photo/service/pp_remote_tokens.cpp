/*
 * Every check and every making of a token goes through usableToken, which rests on linkRow for the
 * stored row. linkRow answers from memory while the database's change generation matches, and
 * otherwise reads the repository. Writes go straight to the repository and leave the kept row
 * alone; comparing generations decides whether it still holds.
 */
#include "pick_photo/service/pp_remote_tokens.h"

#include "data/app_database.h"

#include "pick_photo/service/pp_remote_token_validity.h"
#include "pick_photo/service/pp_token_text.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"

// _projects copies the clock before _clock moves the pointer away, because members are initialised
// in the order the class declares them. Declaring _clock first would hand _projects a null clock.
PpRemoteTokens::PpRemoteTokens(AppDatabase& database, std::function<AppKeyValueStore&()> store,
                               std::shared_ptr<AppClock> clock)
    : _database(database), _projects(database, clock), _store(std::move(store)), _clock(std::move(clock)) {}

PpRemoteTokens::~PpRemoteTokens() = default;

QString PpRemoteTokens::legacyPickTokenKey(std::int64_t projectId) {
  return QStringLiteral("remote_pick_token_") + QString::number(projectId);
}

std::int64_t PpRemoteTokens::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<PpRemoteLinkRow> PpRemoteTokens::linkRow(std::int64_t projectId, PpLinkKind kind) {
  const Key key{projectId, kind};
  // Taken before the reads below wait: if the database changes meanwhile, the kept row carries the
  // older number and the next lookup reads again. Taken afterwards, a stale row could pass as
  // current.
  const std::uint64_t generation = _database.changeGeneration();
  if (const auto kept = _read.find(key); kept != _read.end() && kept->second.generation == generation)
    co_return PpRemoteLinkRow(kept->second.row);
  PpRemoteLinkRow row;
  if (kind == PpLinkKind::Delivery) {
    row = co_await _projects.getRemoteDeliveryTokenRow(projectId);
  } else {
    row = co_await _projects.getRemotePickTokenRow(projectId);
    if (!row.token) {
      co_await moveLegacyPickToken(projectId);
      row = co_await _projects.getRemotePickTokenRow(projectId);
    }
  }
  // A row without a token is not kept, so the next pick lookup tries the legacy key again.
  if (row.token) _read.insert_or_assign(key, ReadLink{generation, row});
  co_return row;
}

QCoro::Task<> PpRemoteTokens::moveLegacyPickToken(std::int64_t projectId) {
  const QString key = legacyPickTokenKey(projectId);
  const std::optional<QString> legacy = _store().readString(key);
  if (!legacy || legacy->isEmpty()) co_return;
  // The row is written before the key is removed: if the write throws, the token is still there
  // for a later lookup to move. A moved token gets no expiry.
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
  // The turn's earlier holder may have stored a token, so the lookup comes after the wait.
  const AsyncTurns::Turn turn = co_await _ensuring[Key{projectId, kind}].take();
  if (std::optional<QString> token = co_await usableToken(projectId, kind)) co_return *token;
  co_return co_await makeToken(projectId, kind);
}

QCoro::Task<QString> PpRemoteTokens::makeToken(std::int64_t projectId, PpLinkKind kind) {
  const QString token = ppRandomToken();
  const bool pick = kind == PpLinkKind::Pick;
  // Each awaited in a statement of its own: GCC 12 frees a task awaited inside a conditional expression
  // before its result is read.
  std::int64_t code = 0;
  if (pick)
    code = co_await _projects.getRemotePickTokenValidity(projectId);
  else
    code = co_await _projects.getRemoteDeliveryTokenValidity(projectId);
  // usableToken refuses any token under the revoked code, so the code is replaced before the
  // expiry is worked out from it.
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
