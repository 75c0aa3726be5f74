// The writes of one detail page's strokes files, from the UI thread or a worker. Each write carries the
// generation at which its strokes were taken from memory; a file that has already received a newer
// generation (a write or a deletion) skips an older one, so a save still in flight never lands over newer
// strokes nor brings back a file that was deleted.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

class APP_EXPORT OgpStrokeFileWriter {
 public:
  // Taken together with the strokes it stands for.
  std::uint64_t nextGeneration() { return ++_lastIssued; }
  // Writes the strokes, or deletes the file for none; waits for a write of the same writer in progress.
  // A superseded write does nothing and succeeds.
  std::expected<void, QString> write(const QString& path, std::uint64_t generation,
                                     const std::vector<OgpRetouchStroke>& strokes);
  // Deletes the file when it exists, after any write in progress; older writes arriving later are skipped.
  std::expected<void, QString> remove(const QString& path);

 private:
  std::atomic<std::uint64_t> _lastIssued{0};
  std::mutex _mutex;
  // Under _mutex: records the generation as the file's newest; false when the file has a newer one already.
  bool _claim(const QString& path, std::uint64_t generation);

  std::map<QString, std::uint64_t> _newestWritten;
};
