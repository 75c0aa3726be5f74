/*
 * Runs each credential read, write and removal as one QtKeychain job. The method creates the job
 * for its service name and key, awaits its end and then turns the job's error code into a result.
 * The job stays owned by the method's coroutine, so its data and error text can still be read
 * after it has finished.
 */
#include "utils/keychain_credential_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

CredentialStoreError toError(const QKeychain::Job& job) {
  CredentialStoreError error;
  switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      error.kind = CredentialStoreError::Kind::NoBackend;
      break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      error.kind = CredentialStoreError::Kind::AccessDenied;
      break;
    default:
      error.kind = CredentialStoreError::Kind::Other;
      break;
  }
  error.message = job.errorString();
  return error;
}

// The job is owned here (no auto-delete) and never falls back to a clear-text settings file.
template <class Job>
std::unique_ptr<Job> makeJob(const QString& serviceName, const QString& key) {
  auto job = std::make_unique<Job>(serviceName);
  // QtKeychain jobs delete themselves after finishing by default, which would clash with the
  // unique_ptr and leave callers reading a destroyed job.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

// A job may finish inside start() (no backend at all), before an awaiter could connect to its signal.
QCoro::Task<> runJob(QKeychain::Job& job) {
  bool finished = false;
  // Connected before start(), so that a finish inside start() is noticed.
  const QMetaObject::Connection watch =
      QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
  job.start();
  // Awaiting a signal that has already fired would suspend the caller for good.
  if (!finished) co_await qCoro(&job, &QKeychain::Job::finished);
  // The lambda refers to a local of this coroutine, while the job lives on in the caller.
  QObject::disconnect(watch);
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName) : _serviceName(std::move(serviceName)) {}

QCoro::Task<CredentialResult<std::optional<QString>>> KeychainCredentialStore::read(QString key) {
  const auto job = makeJob<QKeychain::ReadPasswordJob>(_serviceName, key);
  co_await runJob(*job);
  // Has to come before the general error check: a missing entry is a successful read with an empty
  // optional, which callers can tell from a failure.
  if (job->error() == QKeychain::EntryNotFound) co_return std::optional<QString>();
  if (job->error() != QKeychain::NoError) co_return std::unexpected(toError(*job));
  co_return std::optional<QString>(job->textData());
}

QCoro::Task<CredentialResult<void>> KeychainCredentialStore::write(QString key, QString secret) {
  const auto job = makeJob<QKeychain::WritePasswordJob>(_serviceName, key);
  job->setTextData(secret);
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError) co_return std::unexpected(toError(*job));
  co_return CredentialResult<void>();
}

QCoro::Task<CredentialResult<void>> KeychainCredentialStore::remove(QString key) {
  const auto job = makeJob<QKeychain::DeletePasswordJob>(_serviceName, key);
  co_await runJob(*job);
  // Removing a key that is not there counts as success, so a removal can be repeated.
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    co_return std::unexpected(toError(*job));
  }
  co_return CredentialResult<void>();
}
