/*
 * Makes one subfolder of the root for each listed variable, points the variable at it and then
 * installs the desktop opener there. The first failure ends the call, with the variables set so
 * far left changed.
 */
#include "user_folders.h"

#include <QDir>
#include <QFile>

#include "desktop_opener.h"

namespace {
struct UserFolder {
  const char* variable;
  const char* name;
};
constexpr UserFolder kFolders[] = {
    {"XDG_DATA_HOME", "data"},       {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_RUNTIME_DIR", "runtime"},  {"HOME", "home"},
};
}  // namespace

std::expected<void, QString> isolateUserFolders(const QString& root) {
  const QDir base(root);
  for (const UserFolder& folder : kFolders) {
    const QString path = base.filePath(QString::fromLatin1(folder.name));
    if (!QDir().mkpath(path)) return std::unexpected(QStringLiteral("cannot create the folder %1").arg(path));
    // Changes this process's environment, which child processes started later inherit. encodeName
    // gives the path in the bytes the file system uses.
    qputenv(folder.variable, QFile::encodeName(path));
  }
  // Qt refuses a runtime folder that others may enter.
  const QString runtime = base.filePath(QStringLiteral("runtime"));
  if (!QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return std::unexpected(QStringLiteral("cannot restrict the folder %1 to its owner").arg(runtime));
  return installDesktopOpener(root);
}
