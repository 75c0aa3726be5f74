// What an export run of a project detail page reaches: the export flow's cancel flag and progress event,
// the page's notices and the clock, all through closures that stay safe once the flow has gone (a gone
// flow counts as a cancel, and nothing more is shown), plus its own repositories and the export backend;
// and the two runs.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster/service/fc_export_plan.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/fc_scene_repository.h"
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

// One folder per chosen confirmed person with copies (or scaled JPEG versions) of its photos, optionally
// split into scene subfolders, with a cover, and the group photos gathered once in a folder of their own.
QCoro::Task<> fcRunPersonExport(FcExportRunHooks hooks, FcExportSettings settings);
// One JPEG avatar per confirmed person into the folder "头像" inside `folderPath`.
QCoro::Task<> fcRunAvatarExport(FcExportRunHooks hooks, QString folderPath);
