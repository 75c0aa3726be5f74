/*
 * Tests each component of the normalised path, so a hidden or system folder anywhere above a file
 * excludes the file too: "/home/u/.cache/a.jpg" is skipped because of ".cache".
 */
#include "utils/import_path_filter.h"

#include <QStringList>

#include "utils/app_platform_paths.h"

namespace {

bool isSystemEntryName(const QString& component) {
  // Entries must be lower case, as the component is lowered before the lookup.
  static const QStringList kSystemNames{QStringLiteral("thumbs.db"), QStringLiteral("desktop.ini"),
                                        QStringLiteral("__macosx"), QStringLiteral("$recycle.bin"),
                                        QStringLiteral("system volume information")};
  return kSystemNames.contains(component.toLower());
}

}  // namespace

bool shouldSkipPathForUserFolderImport(const QString& path) {
  if (path.isEmpty()) return true;
  const QStringList components = normalizeAppPath(path).split(u'/');
  for (const QString& component : components) {
    // "." and ".." begin with a dot and would otherwise count as hidden.
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String("..")) continue;
    if (component.startsWith(u'.') || isSystemEntryName(component)) return true;
  }
  return false;
}
