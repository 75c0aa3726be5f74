// What an export run of a project detail page reaches: the controller's cancel flag and progress event,
// the page's info bars and the clock, all through closures that stay safe once the controller has gone
// (a gone controller counts as a cancel, and nothing more is shown), plus its own repositories and the
// export backend.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "controller/face_cluster/fc_export_backend.h"
#include "data/face_cluster/cluster_repository.h"
#include "data/face_cluster/fc_scene_repository.h"
#include "utils/view_util.h"

struct FcExportRunHooks {
  std::int64_t projectId = 0;
  bool isSceneSplit = false;
  std::function<bool()> isCancelled;
  std::function<void()> clearCancel;
  std::function<void(const QString& message, bool isRunning, double progress)> emitProgress;
  std::function<void(const InfoBarOptions&)> showInfoBar;
  std::function<std::int64_t()> nowMs;
  std::shared_ptr<ClusterRepository> clusters;
  std::shared_ptr<FcSceneRepository> scenes;
  std::shared_ptr<FcExportBackend> backend;

  void warn(const QString& content) const { show(InfoBarSeverity::Warning, QStringLiteral("提示"), content); }
  void show(InfoBarSeverity severity, const QString& title, const QString& content) const {
    InfoBarOptions options;
    options.severity = severity;
    options.title = title;
    options.content = content;
    showInfoBar(options);
  }
};
