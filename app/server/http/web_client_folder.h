// The browser client's files, indexed once: only a relative path that is a key of the index is ever served,
// so no request path reaches the file system. Regular files only; links are neither listed nor followed.
// Immutable after construction, so the network threads read it freely.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "app_export.h"

class APP_EXPORT WebClientFolder {
 public:
  // An index of nothing when the folder is missing.
  explicit WebClientFolder(const QString& folder);
  // <resources folder>/web of the installed program.
  static QString installedFolder();

  // The file's absolute path for a relative path such as "assets/app.js".
  std::optional<QString> find(const QString& relativePath) const;
  qsizetype fileCount() const { return _files.size(); }

 private:
  QHash<QString, QString> _files;
};
