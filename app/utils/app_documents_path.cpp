/*
 * Finds the folder that holds the app's data folder and remembers it for the process. A lookup
 * returns the cached root if there is one; otherwise it goes through the platform's candidates in
 * order, creates the data folder in each and probes it with a small file, and caches the first
 * that works. A root can also be registered directly or derived from a database path, which skips
 * the probe.
 */
#include "utils/app_documents_path.h"

#include <QDebug>
#include <QFileInfo>

#include <optional>

#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace {

// The one process-wide documents root, set by a successful lookup or a registration.
std::optional<QString>& cachedRoot() {
  // Callers get a reference, so they assign to or reset the cache through it. No value means that
  // the next lookup has to probe.
  static std::optional<QString> root;
  return root;
}

QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

QString parentOf(const QString& path) { return normalizeAppPath(QFileInfo(path).path()); }

// A folder that cannot be determined is logged and skipped, so one failing lookup does not end the
// search. Comparing normalised paths keeps a folder that is already listed, such as the cached
// root, in its earlier place.
void appendCandidate(QStringList& candidates, const std::expected<QString, QString>& folder, const char* debugPrefix) {
  if (!folder) {
    qDebug().noquote() << QString::fromUtf8(debugPrefix) + folder.error();
    return;
  }
  if (folder->isEmpty()) return;
  const QString normalised = normalizeAppPath(*folder);
  if (!candidates.contains(normalised)) candidates.append(normalised);
}

}  // namespace

QCoro::Task<QStringList> listAppDataRootCandidates() {
  QStringList candidates;
  if (cachedRoot() && !cachedRoot()->isEmpty()) candidates.append(normalizeAppPath(*cachedRoot()));
  const AppPlatformPaths& platform = AppPlatformPaths::current();
  appendCandidate(candidates, platform.documentsFolder(), "候选 Documents 目录不可用: ");
  appendCandidate(candidates, platform.applicationSupportFolder(), "候选 Application Support 目录不可用: ");
  co_return candidates;
}

// Stops at the first usable candidate, and throws only when all have failed, with the reason for
// each in the message.
QCoro::Task<QString> getAppDocumentsPath() {
  // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the cache.
  if (cachedRoot()) co_return QString(*cachedRoot());
  const QStringList candidates = co_await listAppDataRootCandidates();
  QStringList notes;
  for (const QString& candidate : candidates) {
    // A failing candidate is noted for the final message and the next one is tried.
    try {
      if (co_await app_documents_path_detail::ensureWritableVexiloRoot(candidate)) {
        // Caching the winner here lets later calls return without touching the disk.
        registerAppDocumentsRoot(candidate);
        co_return candidate;
      }
      notes.append(candidate + QStringLiteral(" (不可写)"));
    } catch (const std::exception& error) {
      notes.append(candidate + QStringLiteral(" (") + QString::fromStdString(error.what()) + u')');
    }
  }
  // Every candidate either returns or leaves a note, so no notes means that there were no
  // candidates at all.
  if (notes.isEmpty()) throw AppFileSystemException(QStringLiteral("无法创建应用数据目录"));
  throw AppFileSystemException(QStringLiteral("无法创建应用数据目录：") + notes.join(QStringLiteral("；")));
}

void registerAppDocumentsRoot(const QString& path) {
  const QString normalised = normalizeAppPath(path);
  if (!normalised.isEmpty()) cachedRoot() = normalised;
}

// For /data/vexilo_ai/db/app.db the parent is /data/vexilo_ai/db and its parent /data/vexilo_ai;
// both names match, so /data becomes the root.
void registerAppDocumentsRootFromDbPath(const QString& databasePath) {
  const QString dbFolder = parentOf(normalizeAppPath(databasePath));
  const QString dataFolder = parentOf(dbFolder);
  if (lastComponent(dbFolder) == QLatin1String("db") && lastComponent(dataFolder) == QLatin1String(kAppDataFolderName)) {
    registerAppDocumentsRoot(parentOf(dataFolder));
  }
}

// The next getAppDocumentsPath call searches and probes the candidates again.
void resetAppDocumentsPathCache() { cachedRoot().reset(); }

QCoro::Task<> ensureAppDirectory(QString path) {
  valueOrThrow(AppFileSystem::current().createDirectories(path));
  co_return;
}

namespace app_documents_path_detail {

// A failure to create the folder throws instead of giving false; getAppDocumentsPath turns both
// outcomes into a note.
QCoro::Task<bool> ensureWritableVexiloRoot(QString root) {
  const QString dataFolder = root + u'/' + QLatin1String(kAppDataFolderName);
  co_await ensureAppDirectory(dataFolder);
  co_return co_await isDirWritable(dataFolder);
}

namespace {

// False for an input/output error, which marks the folder unusable; any other failure is the caller's.
bool stepSucceeded(const AppFsResult<void>& step) {
  if (step) return true;
  if (step.error().isIoError()) return false;
  throw AppFileSystemException(step.error());
}

}  // namespace

// The probe file is deleted only after its write succeeded, and both steps must succeed for the
// folder to count as writable.
QCoro::Task<bool> isDirWritable(QString folder) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QString probe = folder + u'/' + QLatin1String(kWritableProbeFileName);
  co_return stepSucceeded(fileSystem.writeFileSynced(probe, QByteArrayLiteral("1"))) &&
      stepSucceeded(fileSystem.removeFile(probe));
}

}  // namespace app_documents_path_detail
