// What an assist-naming export or import holds while it runs: it outlives the dialog that started it.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>

#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/project_repository.h"
#include "face_cluster/page/component/assist_naming_dialog.h"
#include "utils/view_util.h"

struct AssistNamingDialog::Shared {
  Shared(std::int64_t projectId, FcAssistNamingDeps deps);

  std::int64_t projectId;
  FcAssistNamingDeps deps;  // clock, avatars and pickers filled in
  ClusterRepository clusters;
  ProjectRepository projects;

  void showInfoBar(InfoBarSeverity severity, const QString& title, const QString& content) const;
};

QString assistNamingErrorText(const std::exception& error);
QCoro::Task<> runAssistNamingExport(QPointer<AssistNamingDialog> dialog,
                                    std::shared_ptr<AssistNamingDialog::Shared> shared);
QCoro::Task<> runAssistNamingImport(QPointer<AssistNamingDialog> dialog,
                                    std::shared_ptr<AssistNamingDialog::Shared> shared);
