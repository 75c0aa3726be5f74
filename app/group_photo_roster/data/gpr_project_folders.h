// The roster's project folders under its projects root: "gpr_<id>" for projects of this version, the safe
// form of the name for projects of older versions. Found once per operation, so that work on the database
// thread can use them without waiting.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"

struct APP_EXPORT GprProjectFolders {
  QString root;

  static QCoro::Task<GprProjectFolders> locate();

  QString byId(std::int64_t projectId) const;
  QString byName(const QString& name) const;
  // The id-based folder when it exists, else the name-based one when it exists, else the id-based path.
  QString resolve(std::int64_t projectId, const QString& name) const;
  static bool isIdBased(const QString& path);
};
