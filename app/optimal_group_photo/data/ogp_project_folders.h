// The tool's project folders under its projects root: "ogp_<id>" for projects of this version, the safe form
// of the name for projects of the older layout. Found once per operation, so that a transaction can use
// them without waiting.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"

struct APP_EXPORT OgpProjectFolders {
  QString root;

  static QCoro::Task<OgpProjectFolders> locate();

  QString byId(std::int64_t projectId) const;
  QString byName(const QString& name) const;
  // The id-based folder when it exists, else the name-based one when it exists, else the id-based path.
  QString resolve(std::int64_t projectId, const QString& name) const;
  static bool isIdBased(const QString& path);
};
