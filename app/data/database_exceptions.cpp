/*
 * Builds the user-facing texts of the database failures and the exceptions that carry them. The
 * incompatible and read-only summaries each come from one helper, used by the constructor, which
 * appends advice on what to do next, and by summary(), which leaves that advice out.
 */
#include "data/database_exceptions.h"

namespace {

QString incompatibleSummary(int dbVersion, const QString& appVersion, int supportedVersion) {
  return QStringLiteral("本地数据（数据库版本 %1）由更高版本应用创建，当前版本 %2 最高仅支持数据库版本 %3。")
      .arg(dbVersion)
      .arg(appVersion)
      .arg(supportedVersion);
}

QString readonlySummary(const QString& dbPath) {
  return QStringLiteral("无法在以下路径读写本地数据库：\n") + dbPath +
         QStringLiteral("\n常见原因：文件权限不足、数据所在的磁盘或文件夹为只读、或应用数据目录无写入权限。");
}

}  // namespace

// The marker must stay in this text: mapDatabaseOpenFailure looks for it to recognise the
// read-only case.
QString dirNotWritableMessage(const QString& folder) {
  return QString::fromUtf8(kDatabaseDirNotWritableMarker) + QStringLiteral("：") + folder +
         QStringLiteral("\n请在文件管理器中打开该路径，检查「属性 → 权限」，并确认当前用户可以读写该文件夹。");
}

// toStdString encodes as UTF-8 and message() decodes it again, so Chinese text survives the trip
// through what().
DatabaseStateError::DatabaseStateError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Bases are initialised before members, so the message is built from appVersion before the move
// empties it.
DatabaseIncompatibleException::DatabaseIncompatibleException(int dbVersion, QString appVersion,
                                                             int supportedVersion)
    : std::runtime_error((incompatibleSummary(dbVersion, appVersion, supportedVersion) +
                          QStringLiteral(" 请升级应用，或在充分了解风险后清空本地数据。"))
                             .toStdString()),
      _dbVersion(dbVersion),
      _appVersion(std::move(appVersion)),
      _supportedVersion(supportedVersion) {}

QString DatabaseIncompatibleException::summary() const {
  return incompatibleSummary(_dbVersion, _appVersion, _supportedVersion);
}

DatabaseReadonlyException::DatabaseReadonlyException(QString dbPath)
    : std::runtime_error(
          (readonlySummary(dbPath) + QStringLiteral(" 可尝试修复权限后重试，或在充分了解风险后清空本地数据。"))
              .toStdString()),
      _dbPath(std::move(dbPath)) {}

QString DatabaseReadonlyException::summary() const { return readonlySummary(_dbPath); }
