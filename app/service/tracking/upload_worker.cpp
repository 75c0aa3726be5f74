/*
 * Takes the oldest rows of the local queue, posts them as one JSON body and lets the reply decide
 * whether they leave the queue or gain a retry. The periodic timer, the retry timers and flushAll
 * go through uploadBatch, whose _isUploading flag keeps two attempts from sending the same rows.
 * sendOldestBatch does the work of one attempt and hands a rejection to onUploadFail, which
 * schedules the next try. The failure count links the paths: an accepted batch clears it, and at
 * kPauseAfterFailures uploadBatch refuses to send.
 */
#include "service/tracking/upload_worker.h"

#include <algorithm>
#include <stdexcept>

#include "service/tracking/local_queue.h"
#include "service/tracking/sampling_config.h"
#include "service/tracking/tracking_cloud.h"
#include "service/tracking/tracking_log.h"
#include "utils/app_clock.h"
#include "utils/shared_completion.h"

namespace {

// The number must be an integer, so 0 passes and 0.0 does not. Strings are compared exactly:
// "0000" passes, "00" does not.
bool isAcceptedCode(const TrackingJson& code) {
  if (code.is_number_integer()) return code.get<std::int64_t>() == 0;
  if (!code.is_string()) return false;
  const auto& text = code.get_ref<const std::string&>();
  return text == "0" || text == "0000" || text == "SUCCESS_CODE";
}

// Strings are shown without JSON quotes; other values are dumped, so a null reads "null".
QString textForm(const TrackingJson& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// A missing key reads as null, so `at` cannot throw here. A null "message" falls back to "msg",
// and an empty envelope gives "code=null, msg=null".
QString rejectionLine(const TrackingJson& envelope) {
  const auto member = [&](const char* key) { return envelope.contains(key) ? envelope.at(key) : TrackingJson(); };
  const TrackingJson message = member("message").is_null() ? member("msg") : member("message");
  return QStringLiteral("upload rejected: code=%1, msg=%2").arg(textForm(member("code")), textForm(message));
}

}  // namespace

// Named, not anonymous: the sending coroutine's frame holds the batch (GCC's -Wsubobject-linkage in unity
// batches).
namespace upload_worker_detail {

// `events` and `ids` grow together: ids[i] is the queue row of events[i], so the reply to the
// events can be applied to exactly those rows.
struct DecodedBatch {
  TrackingJson events = TrackingJson::array();
  std::vector<qint64> ids;
  // Rows that can never be sent; kept in the queue they would block its head for good.
  std::vector<qint64> unreadableIds;
};

// Parsing runs with exceptions off, so broken text yields a discarded value that fails is_object,
// just as valid JSON such as `[1]` does. One bad row therefore cannot stop the rest of the batch.
DecodedBatch decodeRows(const std::vector<TrackingQueueRow>& rows, const QString& sessionToken) {
  DecodedBatch batch;
  for (const auto& row : rows) {
    TrackingJson event = TrackingJson::parse(row.payload.toStdString(), nullptr, false);
    if (!event.is_object()) {
      logTracking(QStringLiteral("dropping queued event %1: its payload is not a JSON object").arg(row.id));
      batch.unreadableIds.push_back(row.id);
      continue;
    }
    // Written at sending time and over any token in the payload, so an event queued under an
    // earlier session goes out with the current one.
    event["session_token"] = sessionToken.toStdString();
    batch.events.push_back(std::move(event));
    batch.ids.push_back(row.id);
  }
  return batch;
}

}  // namespace upload_worker_detail

// _attemptDone must never be null, because uploadBatch completes whatever it holds.
UploadWorker::UploadWorker(LocalQueue& queue, const SamplingConfig& config, UploadWorkerDeps deps)
    : _queue(queue), _config(config), _deps(std::move(deps)), _attemptDone(std::make_shared<SharedCompletion>()) {}

UploadWorker::~UploadWorker() = default;

void UploadWorker::start() {
  stop();
  scheduleTick();
}

void UploadWorker::stop() { _periodic.reset(); }

void UploadWorker::scheduleTick() {
  // An interval below one second from the remote configuration would spin; one second is the floor.
  const qint64 intervalMs = std::max(1, _config.flushIntervalSec()) * qint64{1000};
  // A single shot armed anew at each tick, not a repeating timer, so a changed interval takes
  // effect from the next tick on. The 64-bit factor keeps large second counts from overflowing
  // int.
  _periodic = _deps.clock->singleShot(intervalMs, [this] { onTick(); });
}

// Runs inside the callback of the timer in _periodic. That timer must be moved out first, since
// scheduleTick assigns _periodic and would destroy it. The next tick is armed before the attempt,
// so a slow upload does not delay it.
void UploadWorker::onTick() {
  _firedTimer = std::move(_periodic);
  scheduleTick();
  startAttempt();
}

// Several retries can wait at once, for instance when a periodic attempt is rejected before the
// earlier retry is due; the id lets each callback find its own timer.
void UploadWorker::scheduleRetry(qint64 delayMs) {
  const quint64 retryId = _nextRetryId++;
  _retries.emplace(retryId, _deps.clock->singleShot(delayMs, [this, retryId] { onRetryDue(retryId); }));
}

// The timer is moved out before its entry is erased, since erasing would otherwise destroy it
// while its callback runs.
void UploadWorker::onRetryDue(quint64 retryId) {
  const auto it = _retries.find(retryId);
  if (it == _retries.end()) return;
  _firedTimer = std::move(it->second);
  _retries.erase(it);
  startAttempt();
}

void UploadWorker::startAttempt() {
  // Runs on by itself; the attempt never throws.
  uploadBatch();
}

QCoro::Task<> UploadWorker::uploadBatch() {
  if (_isUploading) co_return;
  if (_consecutiveFailures >= kPauseAfterFailures) {
    logTracking(QStringLiteral("paused: %1 consecutive failures, waiting for flush or restart").arg(_consecutiveFailures));
    co_return;
  }
  // Set before the first suspension, so on the single UI thread no second attempt can slip in
  // between the check and the flag.
  _isUploading = true;
  try {
    auto sending = sendOldestBatch();
    co_await sending;
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("upload error: ") + QString::fromUtf8(error.what()));
    // An exception from postBatch ends here: it counts towards the pause, but the rows gain no
    // retry and no back-off is scheduled. They stay queued for the next attempt.
    ++_consecutiveFailures;
  }
  // Cleared before the completion, so that a waiter resuming from attemptSettled sees the worker
  // idle. The fresh completion is in place before the old one fires, so later waiters wait for the
  // next attempt.
  _isUploading = false;
  std::exchange(_attemptDone, std::make_shared<SharedCompletion>())->complete();
}

QCoro::Task<> UploadWorker::attemptSettled() {
  if (!_isUploading) co_return;
  auto waiting = SharedCompletion::wait(_attemptDone);
  co_await waiting;
}

QCoro::Task<> UploadWorker::sendOldestBatch() {
  // A batch size below one from the remote configuration would never empty the queue; one is the floor.
  auto dequeueing = _queue.dequeue(std::max(1, _config.batchSize()));
  const std::vector<TrackingQueueRow> rows = co_await dequeueing;
  if (rows.empty()) co_return;
  const std::optional<TrackingAccount> account = _deps.account ? _deps.account() : std::nullopt;
  upload_worker_detail::DecodedBatch batch =
      upload_worker_detail::decodeRows(rows, account ? account->sessionToken : QString());
  // Removed before posting, so unreadable rows go even when the upload then fails.
  if (!batch.unreadableIds.empty()) {
    auto dropping = _queue.removeByIds(std::move(batch.unreadableIds));
    co_await dropping;
  }
  // A batch of only unreadable rows is neither success nor failure: the failure count stays as it
  // is, and flushAll goes on to the next rows.
  if (batch.ids.empty()) co_return;
  TrackingJson body = TrackingJson::object();
  body["events"] = std::move(batch.events);
  // Named tasks: GCC 12 destroys temporaries of a co_await expression twice.
  auto posting = _deps.cloud->postBatch(QByteArray::fromStdString(body.dump()));
  const TrackingJson envelope = co_await posting;
  // The order matters: `at` throws on a missing key, so `contains` has to come first. A reply that
  // is no object counts as a rejection.
  const bool accepted = envelope.is_object() && envelope.contains("code") && isAcceptedCode(envelope.at("code"));
  if (accepted) {
    auto removal = _queue.removeByIds(std::move(batch.ids));
    co_await removal;
    // Reached only once the rows are gone. If the removal throws, the attempt counts as failed,
    // and rows still queued are sent again although the cloud accepted them.
    _consecutiveFailures = 0;
    co_return;
  }
  logTracking(rejectionLine(envelope.is_object() ? envelope : TrackingJson::object()));
  auto failing = onUploadFail(std::move(batch.ids));
  co_await failing;
}

// Retries are incremented before the exceeded rows are removed, so this rejection already counts
// for the removal.
QCoro::Task<> UploadWorker::onUploadFail(std::vector<qint64> ids) {
  ++_consecutiveFailures;
  auto incrementing = _queue.incrementRetry(std::move(ids));
  co_await incrementing;
  auto removing = _queue.removeExceededRetries();
  co_await removing;
  // The count was raised above, so the first failure waits 1 << 1 = 2 seconds and the fourth 1 <<
  // 4 = 16. The fifth schedules nothing, as uploadBatch would refuse the retry anyway.
  if (_consecutiveFailures < kPauseAfterFailures) {
    const qint64 delaySec = std::min<qint64>(qint64{1} << _consecutiveFailures, kMaxBackOffSec);
    scheduleRetry(delaySec * 1000);
  }
}

// The reset has to come first: with five failures still counted, uploadBatch would return at once
// and the loop would end with nothing sent. The queue is counted anew each round, so events stored
// during the flush go out too.
QCoro::Task<> UploadWorker::flushAll() {
  resetFailures();
  while (true) {
    auto counting = _queue.count();
    if (co_await counting == 0) break;
    // While another attempt runs, its outcome counts.
    auto attempt = _isUploading ? attemptSettled() : uploadBatch();
    co_await attempt;
    if (_consecutiveFailures > 0) break;
  }
}
