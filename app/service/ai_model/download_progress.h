// Progress of model downloads: one file, and a whole run.
#pragma once

#include <QtGlobal>

#include "app_export.h"

struct APP_EXPORT FileDownloadProgress {
  qint64 receivedBytes = 0;
  qint64 contentLength = -1;  // the GET reply's, -1 when it gives none

  // receivedBytes / contentLength, 0 when the length is unknown.
  double fileProgress() const;
};

struct APP_EXPORT DownloadProgress {
  int totalFiles = 0;
  int completedFiles = 0;
  double currentFileProgress = 0.0;  // 0..1, the file in progress
  qint64 totalBytes = 0;             // sum of the sizes known so far
  qint64 downloadedBytes = 0;        // finished files plus what the current file has received

  // By bytes when any size is known, else by file counts; within 0..1.
  double overallProgress() const;

  friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};
