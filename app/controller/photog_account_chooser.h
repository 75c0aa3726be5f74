// The choice of one account when a staff member works for several: the sign-in page answers with its
// account dialog, tests with a script.
#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "entity/photog_simple.h"

class APP_EXPORT PhotogAccountChooser {
 public:
  virtual ~PhotogAccountChooser();
  // The chosen account, or none when the choice was closed without one. The list is in the service's order.
  virtual QCoro::Task<std::optional<PhotogSimple>> chooseAccount(QList<PhotogSimple> accounts) = 0;
};
