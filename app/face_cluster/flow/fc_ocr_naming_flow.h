// Naming by text recognised on the project's own photos: persons one after the other, each person's photos
// one after the other, one recognition per photo and run; a name after a label or from the recogniser is
// taken at once, word-list candidates are votes for when no such name turns up.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "face_cluster/flow/fc_naming_flow.h"

class APP_EXPORT FcOcrNamingFlow final : public FcNamingFlow {
  Q_OBJECT

 public:
  explicit FcOcrNamingFlow(FcDetailFlowHost& host, QObject* parent = nullptr) : FcNamingFlow(host, parent) {}

  // Names each confirmed person by the text recognised on its own photos, behind the page's naming
  // progress dialog.
  QCoro::Task<> start(std::shared_ptr<Page> page, bool fastOcr);
};
