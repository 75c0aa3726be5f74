/*
 * Narrows the chosen paths to candidates and reads the size of each on a worker thread, with a
 * small window of reads in flight. spReadImportRows fills the window and then waits on slotFreed,
 * which readOne completes when a read ends. Both work on one shared ImportReads; its counters and
 * rows change only outside the worker lambda, after the await has returned to the starting thread,
 * so they need no lock.
 */
#include "smart_pick/controller/sp_photo_import.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "utils/drop_import_paths.h"
#include "utils/import_path_filter.h"
#include "utils/shared_completion.h"

namespace {

// A missing path can come back as not_found with the error code set as well, so that case is
// tested before the error.
std::optional<qint64> statusSize(const QString& path) {
  std::error_code error;
  const std::filesystem::path file(path.toStdString());
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (error) throw std::runtime_error(error.message());
  const auto size = std::filesystem::file_size(file, error);
  if (error) throw std::runtime_error(error.message());
  return static_cast<qint64>(size);
}

}  // namespace

namespace sp_import_detail {

struct ImportReads {
  SpImportReadHooks hooks;
  QList<QVariantMap> rows{};
  int done = 0;
  int inFlight = 0;
  std::shared_ptr<SharedCompletion> slotFreed{};
};

}  // namespace sp_import_detail

namespace {

using sp_import_detail::ImportReads;

// The outcome of one read on a worker thread: its size, none for a vanished file, or the failure's text.
struct ReadOutcome {
  std::optional<qint64> size;
  QString failure;
};

QCoro::Task<> readOne(std::shared_ptr<ImportReads> reads, QString path) {
  auto fileSize = reads->hooks.fileSize ? reads->hooks.fileSize : statusSize;
  QFuture<ReadOutcome> future = QtConcurrent::run([fileSize, path]() -> ReadOutcome {
    try {
      return {fileSize(path), {}};
    } catch (const std::exception& error) {
      return {std::nullopt, QString::fromUtf8(error.what())};
    }
  });
  const ReadOutcome outcome = co_await future;
  if (!outcome.failure.isEmpty()) {
    if (reads->hooks.debugLog)
      reads->hooks.debugLog(QStringLiteral("处理图片失败: ") + path + QStringLiteral(", 错误: ") + outcome.failure);
  } else if (outcome.size) {
    reads->rows.append({{QStringLiteral("path"), path}, {QStringLiteral("file_size"), *outcome.size}});
  }
  ++reads->done;
  if (reads->hooks.onDone) reads->hooks.onDone(reads->done);
  --reads->inFlight;
  // Taken out before completing, so that when two reads end during one wait, the second finds
  // nothing left to complete.
  if (std::shared_ptr<SharedCompletion> freed = std::exchange(reads->slotFreed, nullptr)) freed->complete();
}

}  // namespace

QStringList spImportCandidates(const QStringList& files) {
  QStringList candidates;
  for (const QString& file : files) {
    if (shouldSkipPathForUserFolderImport(file)) continue;
    if (kDropExtSmartPick().contains(importPathExtension(file))) candidates << file;
  }
  return candidates;
}

QCoro::Task<QList<QVariantMap>> spReadImportRows(QStringList candidates, SpImportReadHooks hooks) {
  auto reads = std::make_shared<ImportReads>(ImportReads{.hooks = std::move(hooks)});
  const std::function<bool()> cancelled = [reads] { return reads->hooks.cancelled && reads->hooks.cancelled(); };
  std::vector<QCoro::Task<>> started;
  qsizetype next = 0;
  while ((next < candidates.size() || reads->inFlight > 0) && !cancelled()) {
    // With six candidates four reads start at once, and the fifth starts when one of those four
    // has ended.
    while (reads->inFlight < kSpImportReadsInFlight && next < candidates.size()) {
      ++reads->inFlight;
      started.push_back(readOne(reads, candidates[next++]));
    }
    // Waiting now would hang: with no read in flight, nobody is left to complete slotFreed.
    if (reads->inFlight == 0) continue;  // the reads answered at once
    reads->slotFreed = std::make_shared<SharedCompletion>();
    auto waiting = SharedCompletion::wait(reads->slotFreed);
    co_await waiting;
  }
  // After a cancel no further file is started, but reads already begun still add their rows before
  // the list is returned.
  for (QCoro::Task<>& task : started) co_await task;
  co_return reads->rows;
}
