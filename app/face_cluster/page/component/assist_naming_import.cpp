// The import of a filled assist-naming workbook: the persons are renamed by their ids; when no id of this
// project exists any more, the avatars embedded beside the names are matched to the persons' faces.
#include <QDebug>
#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>
#include <utility>
#include <vector>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/flow/fc_naming_types.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/page/component/assist_naming_shared.h"
#include "face_cluster/page/component/fc_assist_naming_rows.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "utils/app_file_system.h"
#include "utils/event_bus.h"
#include "utils/excel_util.h"
#include "utils/xlsx_embedded_images.h"
#include "utils/xlsx_workbook.h"

namespace {

using Shared = AssistNamingDialog::Shared;


bool mounted(const QPointer<AssistNamingDialog>& dialog) { return dialog && dialog->isMounted(); }

void showError(const Shared& shared, const QString& content) {
  shared.showInfoBar(InfoBarSeverity::Error, QStringLiteral("错误"), content);
}

// The decoded workbook; none when it could not be decoded (the user has been told).
std::optional<XlsxWorkbook> decodeWorkbook(const Shared& shared, const QByteArray& bytes) {
  std::expected<XlsxWorkbook, QString> workbook = readXlsxWorkbook(bytes);
  if (workbook) return std::move(*workbook);
  if (!workbook.error().contains(QStringLiteral("numFmtId"))) {
    showError(shared, QStringLiteral("Excel文件格式错误，请确保文件未被损坏: ") + workbook.error());
    return std::nullopt;
  }
  std::expected<QByteArray, QString> repaired = ExcelUtil::fixExcelFormat(bytes);
  if (repaired) workbook = readXlsxWorkbook(*repaired);
  if (repaired && workbook) return std::move(*workbook);
  shared.showInfoBar(InfoBarSeverity::Error, QStringLiteral("格式兼容性问题"),
                     QStringLiteral("检测到格式兼容性问题，自动修复失败: ") +
                         (repaired ? workbook.error() : repaired.error()));
  return std::nullopt;
}

// The project's file-name flag, the persons' named covers and the folder that holds their files.
QCoro::Task<> resetNamingMarks(std::shared_ptr<Shared> shared) {
  auto flagging = shared->projects.updateFileNameAutoNamedFlag(shared->projectId, false);
  co_await flagging;
  auto clearing = shared->clusters.clearNamedCoverImagePathByProject(shared->projectId);
  co_await clearing;
  auto reading = shared->projects.getProject(shared->projectId);
  const std::optional<Project> project = co_await reading;
  if (!project) co_return;
  const QString folder = project->path + QStringLiteral("/named_covers");
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.exists(folder)) valueOrThrow(fileSystem.removeRecursively(folder));
}

struct NamingCounts {
  int succeeded = 0;
  int failed = 0;
  int otherProject = 0;
  bool tried = false;
};

QCoro::Task<NamingCounts> renameByIds(std::shared_ptr<Shared> shared, std::vector<FcAssistNamingInstruction> rows) {
  NamingCounts counts;
  for (const FcAssistNamingInstruction& row : rows) {
    if (row.projectId != shared->projectId) {
      ++counts.otherProject;
      continue;
    }
    counts.tried = true;
    try {
      auto renaming = shared->clusters.updateClusterName(row.personId, row.name);
      const std::int64_t changed = co_await renaming;
      ++(changed >= 1 ? counts.succeeded : counts.failed);
    } catch (const std::exception& error) {
      ++counts.failed;
      qDebug().noquote() << QStringLiteral("更新聚类名称失败: clusterId=%1, name=%2, error=%3")
                                .arg(row.personId)
                                .arg(row.name, assistNamingErrorText(error));
    }
  }
  co_return counts;
}

// The embedded avatars beside names, saved into `folder`.
std::vector<FcNamedReferenceImage> saveNamedAvatars(const QByteArray& bytes, const XlsxSheet& sheet,
                                                    std::size_t nameColumn, const QString& folder) {
  const std::map<int, QByteArray> pictures = readEmbeddedImagesByExcelRow(bytes);
  std::vector<FcNamedReferenceImage> references;
  for (const FcAssistNamingRowName& row : fcAssistNamingRowNames(sheet, nameColumn)) {
    const auto picture = pictures.find(row.sheetRow);
    if (picture == pictures.end()) continue;
    const QString path = QDir(folder).filePath(QStringLiteral("r_%1").arg(row.sheetRow) +
                                               imageExtensionFromMagic(picture->second));
    valueOrThrow(AppFileSystem::current().writeFileSynced(path, picture->second));
    references.push_back({path, row.name});
  }
  return references;
}

QCoro::Task<> nameByAvatars(QPointer<AssistNamingDialog> dialog, std::shared_ptr<Shared> shared, QByteArray bytes,
                            XlsxSheet sheet, std::size_t nameColumn) {
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fc_assist_xlsx_XXXXXX"));
  if (!folder.isValid()) throw std::runtime_error(folder.errorString().toStdString());
  std::vector<FcNamedReferenceImage> references = saveNamedAvatars(bytes, sheet, nameColumn, folder.path());
  if (references.empty()) {
    shared->showInfoBar(InfoBarSeverity::Warning, QStringLiteral("提示"),
                        QStringLiteral("人物ID均未能对应到当前分片，且未能从Excel读取嵌入头像（请确认使用本软件导出的协助命名表格）。"));
    co_return;
  }
  if (!mounted(dialog)) co_return;
  try {
    FcProjectDetailController* controller =
        shared->deps.findDetailController ? shared->deps.findDetailController(shared->projectId) : nullptr;
    if (controller == nullptr) throw std::runtime_error("项目详情页未打开");
    const std::shared_ptr<FcDetailFlowPage> page = FcDetailFlowPage::over(dialog.data(), controller->context());
    auto naming = controller->referenceNaming().startWithNames(page, std::move(references));
    co_await naming;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("协助命名头像兜底: ") + assistNamingErrorText(error);
    showError(*shared, QStringLiteral("头像匹配命名失败，请在人脸分片项目详情页打开协助命名后重试。"));
  }
}

void showSummary(const Shared& shared, const NamingCounts& counts) {
  QString summary = QStringLiteral("导入完成：成功 %1 条，失败 %2 条").arg(counts.succeeded).arg(counts.failed);
  if (counts.otherProject > 0) summary += QStringLiteral("，项目不匹配 %1 条").arg(counts.otherProject);
  shared.showInfoBar(counts.succeeded == 0 ? InfoBarSeverity::Warning : InfoBarSeverity::Success,
                     QStringLiteral("完成"), summary);
  if (counts.otherProject > 0) {
    shared.showInfoBar(InfoBarSeverity::Warning, QStringLiteral("提示"),
                       QStringLiteral("检测到 %1 条数据的项目与当前项目不匹配，已跳过。").arg(counts.otherProject));
  }
}

QCoro::Task<> importSteps(QPointer<AssistNamingDialog> dialog, std::shared_ptr<Shared> shared) {
  FilePickerTypeGroup workbooks{QStringLiteral("Excel"), {QStringLiteral("xlsx"), QStringLiteral("xls")}};
  auto picking = shared->deps.pickers.pickOpenFile(std::move(workbooks));
  const std::optional<QString> path = co_await picking;
  if (!path) co_return;
  const QByteArray bytes = valueOrThrow(AppFileSystem::current().readFile(*path));
  const std::optional<XlsxWorkbook> workbook = decodeWorkbook(*shared, bytes);
  if (!workbook) co_return;
  if (workbook->sheets.empty()) {
    showError(*shared, QStringLiteral("Excel文件格式错误：没有工作表"));
    co_return;
  }
  auto resetting = resetNamingMarks(shared);
  co_await resetting;
  const XlsxSheet& sheet = workbook->sheets.front();
  if (sheet.rows.size() < 2) {
    showError(*shared, QStringLiteral("Excel文件格式错误：没有数据行"));
    co_return;
  }
  const std::optional<FcAssistNamingColumns> columns = fcAssistNamingColumns(sheet);
  if (!columns) {
    showError(*shared, QStringLiteral("Excel文件格式错误：缺少必要的列（项目ID、人物ID、姓名）"));
    co_return;
  }
  auto renaming = renameByIds(shared, fcAssistNamingInstructions(sheet, *columns));
  const NamingCounts counts = co_await renaming;
  const bool fallback = counts.succeeded == 0 && counts.tried && mounted(dialog);
  if (fallback) {
    auto matching = nameByAvatars(dialog, shared, bytes, sheet, columns->name);
    co_await matching;
  }
  if (!mounted(dialog)) co_return;
  if (!fallback) showSummary(*shared, counts);
  const QVariant projectId = QVariant::fromValue<qint64>(shared->projectId);
  shared->deps.events->emit(QString::fromLatin1(fc_events::kClustersUpdated), projectId);
  shared->deps.events->emit(QString::fromLatin1(fc_events::kProjectUpdated), projectId);
  dialog->closeDialog();
}

}  // namespace

QCoro::Task<> runAssistNamingImport(QPointer<AssistNamingDialog> dialog, std::shared_ptr<Shared> shared) {
  if (dialog) dialog->setImporting(true);
  try {
    auto importing = importSteps(dialog, shared);
    co_await importing;
  } catch (const std::exception& error) {
    const QString text = assistNamingErrorText(error);
    showError(*shared, QStringLiteral("导入Excel失败: ") + text);
    qDebug().noquote() << QStringLiteral("导入Excel错误: ") + text;
  }
  if (mounted(dialog)) dialog->setImporting(false);
}
