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
class SingleModelImports;
class SingleModelReadiness;

struct SingleModelEmptyAreaSpec {
  QString downloadKey;      // "super_resolution"
  QString importHint;       // "点击导入需要超分的照片（jpg,png）"
  QString firstUseMessage;  // "首次使用图像超分需下载模型文件"
  // Set: the prompt's "下载模型" runs this (a modal download) instead of the background download of the key.
  std::function<void()> downloadInDialog;
};

struct SingleModelEmptyAreaParts {
  SingleModelReadiness& readiness;  // all three outlive the area
  ModelDownloadService& downloads;
  SingleModelImports& imports;     // the import box opens its menu
  std::function<void(QCoro::Task<>)> keep;  // holds the work the area starts
};

// A new widget for what the readiness shows now; the page builds it again when the readiness redraws. The
// prompt downloads the readiness's missing files and checks again afterwards.
APP_EXPORT QWidget* buildSingleModelEmptyArea(const SingleModelEmptyAreaParts& parts, const SingleModelEmptyAreaSpec& spec,
                                              QWidget* parent);
