// The empty area of a page with one on-demand model, as its readiness tells: the ring and "正在检查模型..."
// while checking, the import box with the page's hint once the files are there, the download's progress
// while the page's key downloads, else the first-use prompt for the key.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class ModelDownloadService;
class SingleModelReadiness;

struct SingleModelEmptyAreaSpec {
  QString downloadKey;      // "super_resolution"
  QString importHint;       // "点击导入需要超分的照片（jpg,png）"
  QString firstUseMessage;  // "首次使用图像超分需下载模型文件"
  std::function<QCoro::Task<MissingModelFiles>()> missingFiles;
  std::function<void()> onDownloadComplete;  // also when the prompt finds nothing missing
  // A release on the import box, the box and the point in its coordinates given.
  std::function<void(QWidget* box, QPoint at)> onImportBox;
};

// A new widget for what the readiness shows now; the page builds it again when the readiness redraws.
APP_EXPORT QWidget* buildSingleModelEmptyArea(const SingleModelReadiness& readiness, ModelDownloadService& downloads,
                                              const SingleModelEmptyAreaSpec& spec, QWidget* parent);
