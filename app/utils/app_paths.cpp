#include "utils/app_paths.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <exception>

#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"
#include "utils/join_path.h"

namespace {

namespace tools = app_project_tools;

constexpr qsizetype kMaxProjectDirNameLength = 200;

bool isForbiddenInFolderName(QChar c) {
  static constexpr std::array<char16_t, 8> kForbidden{u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?'};
  return c.unicode() < 0x20 || std::find(kForbidden.begin(), kForbidden.end(), c.unicode()) != kForbidden.end();
}

bool isReservedDeviceName(const QString& name) {
  static const QStringList kReserved = [] {
    QStringList names{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul")};
    for (int i = 1; i <= 9; ++i) names << QStringLiteral("com%1").arg(i) << QStringLiteral("lpt%1").arg(i);
    return names;
  }();
  return kReserved.contains(name.section(u'.', 0, 0).toLower());
}

// Cuts to at most `length` UTF-16 code units without leaving half of a surrogate pair at the end.
QString cutToLength(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  QString cut = text.left(length);
  if (cut.back().isHighSurrogate()) cut.chop(1);
  return cut;
}

bool isStrictlyInside(const QString& folder, const QString& root) {
  return !root.isEmpty() && folder.startsWith(root) && folder.size() > root.size() &&
      (root.endsWith(u'/') || folder.at(root.size()) == u'/');
}

void logDeleteFailure(const QString& error) { qDebug().noquote() << QStringLiteral("删除项目目录失败: ") + error; }

}  // namespace

QCoro::Task<QString> AppPaths::getAppDataDir() {
  co_return joinPath(co_await getAppDocumentsPath(), QLatin1String(kAppDataFolderName));
}

QCoro::Task<QString> AppPaths::getDatabaseDir() { co_return joinPath(co_await getAppDataDir(), QStringLiteral("db")); }

QCoro::Task<QString> AppPaths::getDatabaseBackupsDir() {
  co_return joinPath(co_await getDatabaseDir(), QStringLiteral("backups"));
}

QCoro::Task<QString> AppPaths::projectsRoot(AppProjectTool tool) {
  co_return joinPath(co_await getAppDataDir(), QLatin1String(tool.rootName));
}

QCoro::Task<QString> AppPaths::projectPathById(AppProjectTool tool, int64_t id) {
  co_return joinPath(co_await projectsRoot(tool), QLatin1String(tool.idPrefix) + QString::number(id));
}

QCoro::Task<QString> AppPaths::projectPathByName(AppProjectTool tool, QString name) {
  co_return joinPath(co_await projectsRoot(tool), sanitizeProjectDirName(name));
}

QCoro::Task<QString> AppPaths::resolveProjectPath(AppProjectTool tool, int64_t id, QString name) {
  const AppFileSystem& fileSystem = AppFileSystem::current();
  const QString byId = co_await projectPathById(tool, id);
  if (fileSystem.isDirectory(byId)) co_return byId;
  const QString byName = co_await projectPathByName(tool, name);
  if (fileSystem.isDirectory(byName)) co_return byName;
  co_return byId;
}

QCoro::Task<> AppPaths::ensureProjectsRoot(AppProjectTool tool) { co_await ensureAppDirectory(co_await projectsRoot(tool)); }

QCoro::Task<> AppPaths::deleteProjectDirById(AppProjectTool tool, int64_t id) {
  try {
    const QString root = co_await projectsRoot(tool);
    co_await deleteProjectDirWithinRoot(root, co_await projectPathById(tool, id));
  } catch (const std::exception& error) {
    logDeleteFailure(QString::fromStdString(error.what()));  // deleting a project folder never fails
  }
}

QCoro::Task<> AppPaths::deleteProjectDirByName(AppProjectTool tool, QString name, SharedFolderCheck isShared) {
  try {
    const QString root = co_await projectsRoot(tool);
    const QString folder = co_await projectPathByName(tool, name);
    // Another project whose name has the same safe form owns this folder too: keep it.
    if (isShared && AppFileSystem::current().exists(folder) && co_await isShared(folder)) co_return;
    co_await deleteProjectDirWithinRoot(root, folder);
  } catch (const std::exception& error) {
    logDeleteFailure(QString::fromStdString(error.what()));
  }
}

QCoro::Task<> AppPaths::deleteProjectDirAtPath(AppProjectTool tool, QString path) {
  try {
    co_await deleteProjectDirWithinRoot(co_await projectsRoot(tool), path);
  } catch (const std::exception& error) {
    logDeleteFailure(QString::fromStdString(error.what()));
  }
}

QCoro::Task<> AppPaths::deleteProjectDirWithinRoot(QString root, QString folder) {
  const QString normalisedRoot = normalizeAppPath(root);
  const QString normalisedFolder = normalizeAppPath(folder);
  if (!isStrictlyInside(normalisedFolder, normalisedRoot)) co_return;
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.exists(normalisedFolder)) co_return;
  if (auto removed = fileSystem.removeRecursively(normalisedFolder); !removed) logDeleteFailure(removed.error().message());
}

QString AppPaths::sanitizeProjectDirName(const QString& name) {
  static const QRegularExpression kWhitespaceRun(QStringLiteral("[\\s\\x{FEFF}]+"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kLeading(QStringLiteral("^[\\s\\x{FEFF}.]+"), QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kTrailing(QStringLiteral("[\\s\\x{FEFF}.]+$"), QRegularExpression::UseUnicodePropertiesOption);
  QString safe = name;
  for (QChar& c : safe) {
    if (isForbiddenInFolderName(c)) c = u'_';
  }
  safe.replace(kWhitespaceRun, QStringLiteral("_"));
  safe.remove(kLeading);
  safe.remove(kTrailing);
  if (safe.isEmpty()) safe = QStringLiteral("project");
  if (isReservedDeviceName(safe)) safe.prepend(u'_');
  return cutToLength(safe, kMaxProjectDirNameLength);
}

bool AppPaths::isIdBasedProjectDir(const QString& path, const QString& prefix) {
  const QString name = QFileInfo(normalizeAppPath(path)).fileName();
  if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(),
                     [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

QCoro::Task<> AppPaths::prepareFreshProjectDirectory(QString path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.exists(path)) valueOrThrow(fileSystem.removeRecursively(path));
  co_await ensureAppDirectory(path);
}

QCoro::Task<QString> AppPaths::getGprIdPhotosDir(QString projectDir) { co_return joinPath(projectDir, QStringLiteral("id_photos")); }

QString AppPaths::ipProjectEditsDir(const QString& projectDir) { return joinPath(projectDir, QStringLiteral("edits")); }

QString AppPaths::ipProjectCacheDir(const QString& projectDir) { return joinPath(projectDir, QStringLiteral("cache")); }

QCoro::Task<> AppPaths::ensureIpProjectSubdirs(QString projectDir) {
  co_await ensureAppDirectory(ipProjectEditsDir(projectDir));
  co_await ensureAppDirectory(ipProjectCacheDir(projectDir));
}

QCoro::Task<> AppPaths::ensurePmProjectSubdirs(QString projectDir) { co_await ensureAppDirectory(ipProjectCacheDir(projectDir)); }

QCoro::Task<QString> AppPaths::getPpProjectWatermarkDir(int64_t id, QString name) {
  co_return joinPath(co_await resolvePpProjectDataPath(id, std::move(name)), QStringLiteral("watermark"));
}

QCoro::Task<> AppPaths::ensurePpProjectDataDirs(int64_t id, QString name) {
  const QString projectDir = co_await resolvePpProjectDataPath(id, std::move(name));
  co_await ensureAppDirectory(projectDir);
  co_await ensureAppDirectory(joinPath(projectDir, QStringLiteral("watermark")));
}

QCoro::Task<QString> AppPaths::getPickPresetWatermarkDir(int64_t presetId) {
  co_return joinPath(joinPath(co_await getAppDataDir(), QStringLiteral("pp_pick_preset_watermark")), QString::number(presetId));
}

QCoro::Task<QString> AppPaths::getDefaultSpProjectsRoot() { return projectsRoot(tools::kSmartPick); }
QCoro::Task<QString> AppPaths::getSpProjectPath(QString name) { return projectPathByName(tools::kSmartPick, std::move(name)); }
QCoro::Task<> AppPaths::ensureSpProjectsRootExists() { return ensureProjectsRoot(tools::kSmartPick); }

// The per-tool members: the generic operations with the tool's root and prefix.

QCoro::Task<QString> AppPaths::getDefaultProjectsRoot() { return projectsRoot(tools::kFaceCluster); }
QCoro::Task<QString> AppPaths::getFcProjectPathById(int64_t id) { return projectPathById(tools::kFaceCluster, id); }
QCoro::Task<QString> AppPaths::getProjectPath(QString name) { return projectPathByName(tools::kFaceCluster, std::move(name)); }
QCoro::Task<QString> AppPaths::resolveFcProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kFaceCluster, id, std::move(name)); }
QCoro::Task<> AppPaths::ensureProjectsRootExists() { return ensureProjectsRoot(tools::kFaceCluster); }
QCoro::Task<> AppPaths::deleteFcProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kFaceCluster, id); }
QCoro::Task<> AppPaths::deleteFcProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kFaceCluster, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deleteFcProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kFaceCluster, std::move(path)); }
bool AppPaths::isFcProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kFaceCluster.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultGprProjectsRoot() { return projectsRoot(tools::kGroupPhotoRoster); }
QCoro::Task<QString> AppPaths::getGprProjectPathById(int64_t id) { return projectPathById(tools::kGroupPhotoRoster, id); }
QCoro::Task<QString> AppPaths::getGprProjectPath(QString name) { return projectPathByName(tools::kGroupPhotoRoster, std::move(name)); }
QCoro::Task<QString> AppPaths::resolveGprProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kGroupPhotoRoster, id, std::move(name)); }
QCoro::Task<> AppPaths::ensureGprProjectsRootExists() { return ensureProjectsRoot(tools::kGroupPhotoRoster); }
QCoro::Task<> AppPaths::deleteGprProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kGroupPhotoRoster, id); }
QCoro::Task<> AppPaths::deleteGprProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kGroupPhotoRoster, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deleteGprProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kGroupPhotoRoster, std::move(path)); }
bool AppPaths::isGprProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kGroupPhotoRoster.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultIpProjectsRoot() { return projectsRoot(tools::kInpaint); }
QCoro::Task<QString> AppPaths::getIpProjectPathById(int64_t id) { return projectPathById(tools::kInpaint, id); }
QCoro::Task<QString> AppPaths::getIpProjectPath(QString name) { return projectPathByName(tools::kInpaint, std::move(name)); }
QCoro::Task<QString> AppPaths::resolveIpProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kInpaint, id, std::move(name)); }
QCoro::Task<> AppPaths::ensureIpProjectsRootExists() { return ensureProjectsRoot(tools::kInpaint); }
QCoro::Task<> AppPaths::deleteIpProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kInpaint, id); }
QCoro::Task<> AppPaths::deleteIpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kInpaint, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deleteIpProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kInpaint, std::move(path)); }
bool AppPaths::isIpProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kInpaint.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultOgpProjectsRoot() { return projectsRoot(tools::kOptimalGroupPhoto); }
QCoro::Task<QString> AppPaths::getOgpProjectPathById(int64_t id) { return projectPathById(tools::kOptimalGroupPhoto, id); }
QCoro::Task<QString> AppPaths::getOgpProjectPath(QString name) { return projectPathByName(tools::kOptimalGroupPhoto, std::move(name)); }
QCoro::Task<QString> AppPaths::resolveOgpProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kOptimalGroupPhoto, id, std::move(name)); }
QCoro::Task<> AppPaths::ensureOgpProjectsRootExists() { return ensureProjectsRoot(tools::kOptimalGroupPhoto); }
QCoro::Task<> AppPaths::deleteOgpProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kOptimalGroupPhoto, id); }
QCoro::Task<> AppPaths::deleteOgpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kOptimalGroupPhoto, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deleteOgpProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kOptimalGroupPhoto, std::move(path)); }
bool AppPaths::isOgpProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kOptimalGroupPhoto.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultPmProjectsRoot() { return projectsRoot(tools::kPortraitMatting); }
QCoro::Task<QString> AppPaths::getPmProjectPathById(int64_t id) { return projectPathById(tools::kPortraitMatting, id); }
QCoro::Task<QString> AppPaths::getPmProjectPath(QString name) { return projectPathByName(tools::kPortraitMatting, std::move(name)); }
QCoro::Task<QString> AppPaths::resolvePmProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kPortraitMatting, id, std::move(name)); }
QCoro::Task<> AppPaths::ensurePmProjectsRootExists() { return ensureProjectsRoot(tools::kPortraitMatting); }
QCoro::Task<> AppPaths::deletePmProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kPortraitMatting, id); }
QCoro::Task<> AppPaths::deletePmProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kPortraitMatting, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deletePmProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kPortraitMatting, std::move(path)); }
bool AppPaths::isPmProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kPortraitMatting.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultPrProjectsRoot() { return projectsRoot(tools::kPortraitRetouch); }
QCoro::Task<QString> AppPaths::getPrProjectPathById(int64_t id) { return projectPathById(tools::kPortraitRetouch, id); }
QCoro::Task<QString> AppPaths::getPrProjectPath(QString name) { return projectPathByName(tools::kPortraitRetouch, std::move(name)); }
QCoro::Task<QString> AppPaths::resolvePrProjectPath(int64_t id, QString name) { return resolveProjectPath(tools::kPortraitRetouch, id, std::move(name)); }
QCoro::Task<> AppPaths::ensurePrProjectsRootExists() { return ensureProjectsRoot(tools::kPortraitRetouch); }
QCoro::Task<> AppPaths::deletePrProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kPortraitRetouch, id); }
QCoro::Task<> AppPaths::deletePrProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kPortraitRetouch, std::move(name), std::move(isShared));
}
QCoro::Task<> AppPaths::deletePrProjectDirAtPathIfExists(QString path) { return deleteProjectDirAtPath(tools::kPortraitRetouch, std::move(path)); }
bool AppPaths::isPrProjectIdBasedPath(const QString& path) { return isIdBasedProjectDir(path, QLatin1String(tools::kPortraitRetouch.idPrefix)); }

QCoro::Task<QString> AppPaths::getDefaultPpProjectsRoot() { return projectsRoot(tools::kPickPhoto); }
QCoro::Task<QString> AppPaths::getPpProjectPathById(int64_t id) { return projectPathById(tools::kPickPhoto, id); }
QCoro::Task<QString> AppPaths::getPpProjectPath(QString name) { return projectPathByName(tools::kPickPhoto, std::move(name)); }
QCoro::Task<QString> AppPaths::resolvePpProjectDataPath(int64_t id, QString name) { return resolveProjectPath(tools::kPickPhoto, id, std::move(name)); }
QCoro::Task<> AppPaths::ensurePpProjectsRootExists() { return ensureProjectsRoot(tools::kPickPhoto); }
QCoro::Task<> AppPaths::deletePpProjectDataDirByIdIfExists(int64_t id) { return deleteProjectDirById(tools::kPickPhoto, id); }
QCoro::Task<> AppPaths::deletePpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared) {
  return deleteProjectDirByName(tools::kPickPhoto, std::move(name), std::move(isShared));
}
