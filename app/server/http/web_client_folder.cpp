/*
 * Walks a folder tree once, up to a cap, and maps regular files' paths relative to the root onto
 * absolute paths; a lookup afterwards is a plain hash read that touches no disk.
 */
#include "server/http/web_client_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "utils/app_install_paths.h"

namespace {

// Far beyond a built web client; bounds what a stray folder could make the server hold.
constexpr qsizetype kMaxFiles = 20'000;

}  // namespace

WebClientFolder::WebClientFolder(const QString& folder) {
  const QDir root(folder);
  if (!root.exists()) return;
  QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext() && _files.size() < kMaxFiles) {
    const QFileInfo info(it.next());
    if (!info.isFile() || info.isSymLink()) continue;
    // Keys have forward slashes and no leading one: with the root /srv/web, the file
    // /srv/web/assets/app.js is found only as assets/app.js.
    _files.insert(root.relativeFilePath(info.absoluteFilePath()), info.absoluteFilePath());
  }
}

QString WebClientFolder::installedFolder() { return AppInstallPaths::current().resourcesFolder() + QStringLiteral("/web"); }

std::optional<QString> WebClientFolder::find(const QString& relativePath) const {
  const auto found = _files.constFind(relativePath);
  if (found == _files.constEnd()) return std::nullopt;
  return *found;
}
