/*
 * Examines a list of files through a few coroutines, the lanes, that share one run state. Each
 * lane claims the next file, waits for its reading, stores the entry and reports progress until
 * the list ends or the run is cancelled. The state has no lock: lanes must resume on one thread,
 * where they switch only at the await.
 */
#include "face_cluster/service/fc_import_file_reads.h"

#include <QFileInfo>

#include <exception>
#include <memory>

// Named, not anonymous: the reading coroutine's frame holds the run (GCC's -Wsubobject-linkage in unity
// batches).
namespace fc_import_reads_detail {

// Held by shared pointer, so it lives as long as any lane still uses it.
struct ReadRun {
  QStringList files;
  FcImportFileRead read;
  FcImportReadHooks hooks;
  qsizetype next = 0;
  int done = 0;
  std::vector<FcImageInsertEntry> entries;
};

// One of the parallel lanes: takes the next file whenever its previous one has finished.
QCoro::Task<> runLane(std::shared_ptr<ReadRun> run) {
  while (run->next < run->files.size() && !run->hooks.isCancelled()) {
    // The index moves on before the await, so no other lane can claim the same file.
    const QString path = run->files.at(run->next++);
    try {
      auto reading = run->read(path);
      std::optional<FcImageInsertEntry> entry = co_await reading;
      if (entry) run->entries.push_back(std::move(*entry));
    } catch (const std::exception& error) {
      // A failure costs only this file; the lane counts it as done and goes on.
      run->hooks.onFailure(path, QString::fromUtf8(error.what()));
    }
    run->hooks.onFileDone(++run->done);
  }
}

}  // namespace fc_import_reads_detail

QCoro::Task<std::vector<FcImageInsertEntry>> readImportEntries(QStringList files, FcImportFileRead read,
                                                               FcImportReadHooks hooks) {
  auto run = std::make_shared<fc_import_reads_detail::ReadRun>();
  run->files = std::move(files);
  run->read = std::move(read);
  run->hooks = std::move(hooks);
  std::vector<QCoro::Task<>> lanes;
  // QCoro tasks start when called, so the lanes already overlap here; the loop below merely waits
  // for them all.
  for (int lane = 0; lane < kFcImportReadsInFlight; ++lane) lanes.push_back(fc_import_reads_detail::runLane(run));
  for (auto& lane : lanes) co_await lane;
  co_return std::move(run->entries);
}

QCoro::Task<std::optional<FcImageInsertEntry>> readImportFileFromDisk(QString path) {
  const QFileInfo info(path);
  if (!info.exists()) co_return std::nullopt;
  FcImageInsertEntry entry;
  entry.path = path;
  entry.fileSize = info.size();
  co_return entry;
}
