/*
 * Turns byte and file counts into fractions for display.
 */
#include "service/ai_model/download_progress.h"

#include <algorithm>

double FileDownloadProgress::fileProgress() const {
  // Covers both the -1 of an unknown length and a zero length, which would divide by zero.
  if (contentLength < 1) return 0.0;
  return double(receivedBytes) / double(contentLength);
}

double DownloadProgress::overallProgress() const {
  double progress = 0.0;
  if (totalBytes >= 1) {
    progress = double(downloadedBytes) / double(totalBytes);
  } else if (totalFiles > 0) {
    // With 1 of 3 files done and the current one half received: (1 + 0.5) / 3 = 0.5.
    progress = (completedFiles + currentFileProgress) / totalFiles;
  }
  // Bytes of a file with unknown size can push the ratio above 1: 130 received of 100 known gives
  // 1.3, cut to 1.
  return std::min(1.0, std::max(0.0, progress));
}
