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
#include "utils/resolved_path.h"

namespace {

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

QCoro::Task<> AppPaths::ensureProjectDirs(AppProjectTool tool, QString projectDir) {
  co_await ensureAppDirectory(projectDir);
  for (const char* subdir : tool.subdirs) {
    if (subdir != nullptr) co_await ensureAppDirectory(projectSubdir(projectDir, subdir));
  }
}

QString AppPaths::projectSubdir(const QString& projectDir, const char* subdir) {
  return joinPath(projectDir, QLatin1String(subdir));
}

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
  // Resolved, so that a link on the way cannot lead the delete out of the root; a link that is the project
  // folder itself is removed as a link.
  const QString inside = resolvedEntryInside(folder, root);
  if (inside.isEmpty()) co_return;
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.exists(inside)) co_return;
  if (auto removed = fileSystem.removeRecursively(inside); !removed) logDeleteFailure(removed.error().message());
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

bool AppPaths::isIdBasedProjectDir(AppProjectTool tool, const QString& path) {
  // A tool without id-based folders has no prefix, and a name-based folder may be all digits.
  const QLatin1String prefix(tool.idPrefix);
  return !prefix.isEmpty() && isIdBasedProjectDir(path, prefix);
}

QCoro::Task<> AppPaths::prepareFreshProjectDirectory(QString path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.exists(path)) valueOrThrow(fileSystem.removeRecursively(path));
  co_await ensureAppDirectory(path);
}

QCoro::Task<QString> AppPaths::getPickPresetWatermarkDir(int64_t presetId) {
  co_return joinPath(joinPath(co_await getAppDataDir(), QStringLiteral("pp_pick_preset_watermark")), QString::number(presetId));
}
