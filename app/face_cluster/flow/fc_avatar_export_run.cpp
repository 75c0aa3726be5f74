// The avatar export of a project detail page: one JPEG avatar per confirmed person, cut by the engine in
// one job around the person's representative face and named after the person, into the folder "头像"
// inside the chosen folder. The cutting fills the first half of the progress, the writing the second.
#include <QDebug>
#include <QDir>

#include <exception>
#include <utility>
#include <vector>

#include "face_cluster/service/fc_export_avatar_items.h"
#include "face_cluster/service/fc_export_files.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_export_run.h"
#include "service/native/ai_engine_error.h"

// Named, not anonymous: the export coroutine's frame holds the run (GCC's -Wsubobject-linkage in unity
// batches).
namespace fc_avatar_export_detail {

using namespace fc_export_plan;

class AvatarExportRun {
 public:
  AvatarExportRun(FcExportRunHooks hooks, const QString& folderPath)
      : _hooks(std::move(hooks)), _folder(QDir(folderPath).filePath(QString::fromUtf16(kAvatarFolder))) {}

  QCoro::Task<> run() {
    _hooks.clearCancel();
    try {
      auto exporting = exportAll();
      co_await std::move(exporting);
    } catch (const std::exception& error) {
      const QString text = aiEngineErrorText(error);
      _hooks.emitProgress(QStringLiteral("导出失败: ") + text, false, 0);
      _hooks.show(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("导出头像失败: ") + text);
      qDebug().noquote() << QStringLiteral("导出所有头像错误: ") + text;
    }
    _hooks.clearCancel();
  }

 private:
  struct Entry {
    FaceModel face;
    QString name;
  };

  QCoro::Task<> exportAll() {
    valueOrThrow(AppFileSystem::current().createDirectories(_folder.path()));
    auto loading = _hooks.clusters->getProjectClusters(_hooks.projectId);
    const std::vector<ClusterModel> clusters = co_await std::move(loading);
    std::vector<Entry> entries = entriesOf(clusters);
    if (entries.empty()) {
      endWithNothing();
      co_return;
    }
    _hooks.emitProgress(QStringLiteral("准备导出头像..."), true, 0);
    // A person without a photo path keeps its name taken, so a namesake after it still gets "_2".
    std::erase_if(entries, [](const Entry& entry) { return entry.face.image->path.isEmpty(); });
    if (entries.empty()) {
      endWithNothing();
      co_return;
    }

    std::vector<bridge::FaceAvatarBatchItem> items;
    for (const Entry& entry : entries) items.push_back(fcAvatarBatchItem(entry.face, kAvatarSize));
    auto cutting = _hooks.backend->extractFaceAvatarsBatch(std::move(items), [this](int done, int total) {
      _hooks.emitProgress(QStringLiteral("正在裁剪头像 %1/%2").arg(done).arg(total), true,
                          total > 0 ? done * 0.5 / total : 0);
    });
    const QList<QByteArray> crops = co_await std::move(cutting);
    writeAll(entries, crops);
  }

  // The confirmed persons whose representative face is known with its photo, each with its unique name.
  static std::vector<Entry> entriesOf(const std::vector<ClusterModel>& clusters) {
    FcUniqueNames used;
    std::vector<Entry> entries;
    for (const ClusterModel& cluster : clusters) {
      if (cluster.isIsolated || !cluster.representativeFace || !cluster.representativeFace->image) continue;
      entries.push_back(Entry{*cluster.representativeFace, uniqueAvatarName(cluster, used)});
    }
    return entries;
  }

  void endWithNothing() {
    const QString text = QStringLiteral("没有可导出的头像");
    _hooks.emitProgress(text, false, 0);
    _hooks.warn(text);
  }

  void writeAll(const std::vector<Entry>& entries, const QList<QByteArray>& crops) {
    const auto total = static_cast<double>(entries.size());
    int written = 0;
    const auto fraction = [&] { return written * 0.5 / total + 0.5; };
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (_hooks.isCancelled()) {
        _hooks.emitProgress(QString::fromUtf16(kFcCancelledMessage), false, fraction());
        return;
      }
      const QByteArray& crop = crops[static_cast<qsizetype>(i)];
      if (crop.isEmpty()) continue;  // the engine could not cut this one
      const QString name = entries[i].name;
      if (const auto placed = fcPlaceExportBytes(_folder.filePath(name + QStringLiteral(".jpg")), crop); !placed) {
        qDebug().noquote() << QStringLiteral("导出头像失败(%1): %2").arg(name, placed.error().message());
        continue;
      }
      ++written;
      _hooks.emitProgress(QStringLiteral("已导出 %1 / %2 个头像").arg(written).arg(entries.size()), true, fraction());
    }
    _hooks.emitProgress(QStringLiteral("导出完成"), false, 1);
    _hooks.show(InfoBarSeverity::Success, QStringLiteral("成功"),
                QStringLiteral("已导出 %1 / %2 个头像到: %3").arg(written).arg(entries.size()).arg(_folder.path()));
    _hooks.backend->openFolder(_folder.path());
  }

  FcExportRunHooks _hooks;
  QDir _folder;
};

}  // namespace fc_avatar_export_detail

QCoro::Task<> fcRunAvatarExport(FcExportRunHooks hooks, QString folderPath) {
  fc_avatar_export_detail::AvatarExportRun run(std::move(hooks), folderPath);
  auto exporting = run.run();
  co_await std::move(exporting);
}
