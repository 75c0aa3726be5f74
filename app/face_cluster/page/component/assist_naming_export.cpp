// The export of the assist-naming workbook: one row per confirmed person, the avatars cut in one engine
// batch, then the save dialog and the file.
#include <QDateTime>
#include <QDebug>

#include <stdexcept>
#include <vector>

#include "face_cluster/service/fc_export_avatar_items.h"
#include "face_cluster/page/component/assist_naming_shared.h"
#include "face_cluster/page/component/fc_assist_naming_sheet.h"
#include "utils/app_clock.h"
#include "utils/app_file_system.h"

namespace {

using Shared = AssistNamingDialog::Shared;

template <class T>
T orThrow(std::expected<T, QString> result) {
  if (!result) throw std::runtime_error(result.error().toStdString());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

void report(const QPointer<AssistNamingDialog>& dialog, const QString& stage, double fraction) {
  if (dialog) dialog->setExportProgress(stage, fraction);
}

// The stored project name made safe for a file name, or "项目" + id when the project cannot be read.
QCoro::Task<QString> projectNameForFile(std::shared_ptr<Shared> shared) {
  QString name = QStringLiteral("项目") + QString::number(shared->projectId);
  try {
    auto reading = shared->projects.getProject(shared->projectId);
    const std::optional<Project> project = co_await reading;
    if (project) name = project->name;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("读取项目失败: ") + assistNamingErrorText(error);
  }
  for (const QChar unsafe : QStringLiteral("<>:\"/\\|?*.")) name.replace(unsafe, u'_');
  co_return name;
}

struct AvatarRows {
  std::vector<int> rows;  // the k of each request
  std::vector<bridge::FaceAvatarBatchItem> requests;
};

// Writes the persons' rows and gathers an avatar request for each person whose cover face has a photo.
AvatarRows writePersonRows(FcAssistNamingSheet& sheet, const std::vector<ClusterModel>& persons,
                           const QPointer<AssistNamingDialog>& dialog) {
  AvatarRows avatars;
  const auto total = static_cast<int>(persons.size());
  for (int k = 1; k <= total; ++k) {
    const ClusterModel& person = persons[static_cast<std::size_t>(k - 1)];
    orThrow(sheet.writePerson(k, person.projectId, person.id));
    const std::optional<FaceModel>& face = person.representativeFace;
    if (face && face->image && !face->image->path.isEmpty()) {
      avatars.rows.push_back(k);
      avatars.requests.push_back(fcAvatarBatchItem(*face, AssistNamingDialog::kAvatarSize));
    }
    report(dialog, QStringLiteral("写入表格行"), 0.05 + 0.25 * k / total);
  }
  return avatars;
}

QCoro::Task<> insertAvatars(FcAssistNamingSheet& sheet, AvatarRows avatars, std::shared_ptr<Shared> shared,
                            QPointer<AssistNamingDialog> dialog) {
  if (avatars.requests.empty()) co_return;
  const FcExportBackend::BatchProgress onProgress = [dialog](int done, int total) {
    if (total <= 0) return;
    report(dialog, QStringLiteral("批量裁剪头像 %1/%2").arg(done).arg(total), 0.35 + 0.45 * done / total);
  };
  auto cutting = shared->deps.avatars->extractFaceAvatarsBatch(std::move(avatars.requests), onProgress);
  const QList<QByteArray> crops = co_await cutting;
  const std::size_t count = std::min(avatars.rows.size(), static_cast<std::size_t>(crops.size()));
  for (std::size_t i = 0; i < count; ++i) {
    const QByteArray& crop = crops[static_cast<qsizetype>(i)];
    if (!crop.isEmpty()) orThrow(sheet.insertAvatar(avatars.rows[i], crop));
    report(dialog, QStringLiteral("写入头像"), 0.8 + 0.15 * static_cast<double>(i + 1) / avatars.rows.size());
  }
}

QCoro::Task<> exportSteps(QPointer<AssistNamingDialog> dialog, std::shared_ptr<Shared> shared) {
  auto reading = shared->clusters.getProjectClusters(shared->projectId);
  const std::vector<ClusterModel> clusters = co_await reading;
  std::vector<ClusterModel> persons;
  for (const ClusterModel& cluster : clusters) {
    if (!cluster.isIsolated) persons.push_back(cluster);
  }
  if (persons.empty()) {
    shared->showInfoBar(InfoBarSeverity::Warning, QStringLiteral("提示"),
                        clusters.empty() ? QStringLiteral("没有人物可导出")
                                         : QStringLiteral("疑似分类中的人物不会参与导出"));
    co_return;
  }
  FcAssistNamingSheet sheet = orThrow(FcAssistNamingSheet::create());
  report(dialog, QStringLiteral("初始化表格"), 0.05);
  AvatarRows avatars = writePersonRows(sheet, persons, dialog);
  auto inserting = insertAvatars(sheet, std::move(avatars), shared, dialog);
  co_await inserting;
  orThrow(sheet.finishLayout(static_cast<int>(persons.size())));

  auto naming = projectNameForFile(shared);
  const QString projectName = co_await naming;
  const QString fileName = QStringLiteral("协助命名_") + projectName + u'_' +
                           QString::number(shared->deps.clock->now().toMSecsSinceEpoch()) + QStringLiteral(".xlsx");
  auto picking = shared->deps.pickers.pickSavePath(fileName, {QStringLiteral("Excel"), {QStringLiteral("xlsx")}});
  const std::optional<QString> path = co_await picking;
  if (!path) co_return;
  report(dialog, QStringLiteral("保存Excel"), 0.88);
  const QByteArray bytes = orThrow(sheet.toBytes());
  valueOrThrow(AppFileSystem::current().writeFileSynced(*path, bytes));
  report(dialog, QStringLiteral("导出完成"), 1);
  shared->showInfoBar(InfoBarSeverity::Success, QStringLiteral("成功"), QStringLiteral("Excel已导出到: ") + *path);
}

}  // namespace

QCoro::Task<> runAssistNamingExport(QPointer<AssistNamingDialog> dialog, std::shared_ptr<Shared> shared) {
  if (dialog) {
    dialog->setExporting(true);
    dialog->setExportProgress(QStringLiteral("准备导出"), 0);
  }
  try {
    auto exporting = exportSteps(dialog, shared);
    co_await exporting;
  } catch (const std::exception& error) {
    const QString text = assistNamingErrorText(error);
    shared->showInfoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("导出Excel失败: ") + text);
    qDebug().noquote() << QStringLiteral("导出Excel错误: ") + text;
  }
  if (dialog && dialog->isMounted()) {
    dialog->setExportProgress({}, 0);
    dialog->setExporting(false);
  }
}
