// The roster's workbook exports: the assist-naming workbook, with the seated faces' avatars for someone
// to fill in the names, and the roster workbook, the seating list ready to print. Both are written beside
// the chosen path and renamed into place, so a failed write never leaves half a file there.
#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_assist_naming_excel_export.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/controller/gpr_roster_excel_export.h"
#include "group_photo_roster/controller/gpr_roster_queries.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_seat_order.h"
#include "utils/project_cover_loader.h"

namespace {

constexpr std::uint32_t kAvatarSize = 512;

void ignoreProgress(double, const QString&) {}

// The first half of the bar follows the avatar crops.
std::function<void(int, int)> cropProgress(std::function<void(double, const QString&)> progress) {
  return [progress](int done, int total) {
    progress(done * 50.0 / std::max(total, 1), QStringLiteral("正在批量裁剪头像 %1/%2…").arg(done).arg(total));
  };
}

std::vector<GprGroupFace> unnamedFaces(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages) {
  std::vector<GprGroupFace> unnamed;
  for (const GprGroupFace& face : faces) {
    if (gprFaceIsUnnamed(face, idImages)) unnamed.push_back(face);
  }
  return unnamed;
}

std::vector<GprGroupFace> seatedFaces(std::vector<GprGroupFace> faces) {
  std::erase_if(faces, [](const GprGroupFace& face) { return !face.gridRow; });
  return faces;
}

const FilePickerTypeGroup kExcelType{QStringLiteral("Excel"), {QStringLiteral("xlsx")}};

bridge::FaceAvatarBatchItem avatarRequest(const QString& groupPhoto, const GprGroupFace& face) {
  bridge::FaceAvatarBatchItem item;
  item.image_path = groupPhoto.toStdString();
  item.x = static_cast<float>(face.x);
  item.y = static_cast<float>(face.y);
  item.width = static_cast<float>(face.width);
  item.height = static_cast<float>(face.height);
  item.output_size = kAvatarSize;
  if (const std::optional<GprFaceLandmark> landmark = gprDecodeLandmarkBlob(face.landmarkBlob)) {
    const auto& p = landmark->points;
    item.left_eye_x = static_cast<float>(p[0].x);
    item.left_eye_y = static_cast<float>(p[0].y);
    item.right_eye_x = static_cast<float>(p[1].x);
    item.right_eye_y = static_cast<float>(p[1].y);
    item.nose_x = static_cast<float>(p[2].x);
    item.nose_y = static_cast<float>(p[2].y);
    item.left_mouth_x = static_cast<float>(p[3].x);
    item.left_mouth_y = static_cast<float>(p[3].y);
    item.right_mouth_x = static_cast<float>(p[4].x);
    item.right_mouth_y = static_cast<float>(p[4].y);
  }
  return item;
}

}  // namespace

bool GprProjectDetailController::canExportRoster() const { return gprSeatedFaceCount(_groupFaces) > 0; }

QCoro::Task<std::optional<QString>> GprProjectDetailController::exportAssistNamingExcel(GprPageHandle page,
                                                                                        bool unnamedOnly) {
  if (!canExportRoster()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("暂无可导出的座次数据"), InfoBarSeverity::Warning);
    co_return std::nullopt;
  }
  if (!_groupImage) co_return std::nullopt;
  std::vector<GprGroupFace> faces = gprSortedPlacedFacesByRowSlot(_groupFaces);
  if (unnamedOnly) {
    faces = unnamedFaces(faces, _idImages);
    if (faces.empty()) {
      if (page) _showInfoBar(QStringLiteral("提示"), QStringLiteral("当前没有姓名为空的座次"), InfoBarSeverity::Warning);
      co_return std::nullopt;
    }
  }
  WorkTicket ticket = _work.ticket();
  const QString suggested = QStringLiteral("协助命名_%1_%2.xlsx")
                                .arg(gprExportFileStem(_project.name))
                                .arg(_clock().now().toMSecsSinceEpoch());
  const std::optional<QString> path = co_await _deps.pickers.pickSavePath(suggested, kExcelType);
  if (!path) co_return std::nullopt;
  _busy = true;
  _notify();
  std::optional<QString> failure;
  try {
    co_await _writeAssistNamingExcel(std::move(faces), *path);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  co_return _endOverlayExport(page, QStringLiteral("exportAssistNamingExcel"), *path, failure);
}

std::optional<QString> GprProjectDetailController::_endOverlayExport(GprPageHandle page, const QString& operation,
                                                                     const QString& path,
                                                                     const std::optional<QString>& failure) {
  if (_deps.hideLoadingBar) _deps.hideLoadingBar();
  _busy = false;
  _notify();
  if (failure) {
    qDebug().noquote() << operation + QStringLiteral(": ") + *failure;
    if (page) _showInfoBar(QStringLiteral("导出失败"), *failure, InfoBarSeverity::Error);
    return std::nullopt;
  }
  if (path.isEmpty()) return std::nullopt;
  if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("已保存: ") + path, InfoBarSeverity::Success);
  return path;
}

QCoro::Task<> GprProjectDetailController::_writeAssistNamingExcel(std::vector<GprGroupFace> faces, QString path) {
  const std::function<void(double, const QString&)> progress =
      _deps.showLoadingBar ? _deps.showLoadingBar() : std::function<void(double, const QString&)>(ignoreProgress);
  progress(0, QStringLiteral("准备导出 Excel"));
  co_await project_cover_loader::yieldToEventLoop();
  std::vector<bridge::FaceAvatarBatchItem> items;
  for (const GprGroupFace& face : faces) items.push_back(avatarRequest(_groupImage->storedPath, face));
  auto cropping = _engine().cropAvatars(std::move(items), cropProgress(progress));
  const QList<QByteArray> avatars = co_await std::move(cropping);
  if (avatars.size() != static_cast<qsizetype>(faces.size())) throw std::runtime_error("头像数量与人脸数量不一致");
  progress(52, QStringLiteral("正在生成 Excel（后台）…"));
  co_await project_cover_loader::yieldToEventLoop();
  const std::vector<GprGroupFace> seated = gprSortedPlacedFacesByRowSlot(_groupFaces);
  GprAssistNamingExcelPayload payload{QString::number(_project.id), {}};
  for (std::size_t k = 0; k < faces.size(); ++k) {
    const GprGroupFace& face = faces[k];
    const int slot = gprSlotOrdinalLeftToRight(seated, face.id).value_or(1);
    payload.rows.append({QStringLiteral("%1-%2").arg(*face.gridRow).arg(slot), gprFaceDisplayName(face, _idImages),
                         avatars[static_cast<qsizetype>(k)]});
  }
  // The payload is copied to the worker whole and the bytes copied back.
  const std::expected<QByteArray, QString> bytes =
      co_await QtConcurrent::run(&buildGprAssistNamingExcelBytes, std::move(payload));
  if (!bytes) throw std::runtime_error(bytes.error().toStdString());
  progress(96, QStringLiteral("正在写入文件…"));
  co_await project_cover_loader::yieldToEventLoop();
  gprWriteFileReplacing(path, *bytes);
  progress(100, QStringLiteral("完成"));
}

QCoro::Task<std::optional<QString>> GprProjectDetailController::exportRosterExcel(GprPageHandle page) {
  if (!canExportRoster()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("暂无可导出的名单数据"), InfoBarSeverity::Warning);
    co_return std::nullopt;
  }
  WorkTicket ticket = _work.ticket();
  const std::vector<GprGroupFace> seated = seatedFaces(co_await _store().listGroupFaces(_project.id));
  if (seated.empty()) co_return std::nullopt;
  const QString suggested = QStringLiteral("合影名单_%1_%2.xlsx")
                                .arg(gprExportFileStem(_project.name))
                                .arg(_clock().now().toMSecsSinceEpoch());
  const std::optional<QString> path = co_await _deps.pickers.pickSavePath(suggested, kExcelType);
  if (!path) co_return std::nullopt;
  try {
    const std::expected<QByteArray, QString> bytes = buildGprRosterExcelBytes(seated);
    if (!bytes) throw std::runtime_error(bytes.error().toStdString());
    gprWriteFileReplacing(*path, *bytes);
  } catch (const std::exception& error) {
    const QString failure = QString::fromUtf8(error.what());
    qDebug().noquote() << QStringLiteral("exportRosterExcel: ") + failure;
    if (page) _showInfoBar(QStringLiteral("导出失败"), failure, InfoBarSeverity::Error);
    co_return std::nullopt;
  }
  if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("已保存: ") + *path, InfoBarSeverity::Success);
  co_return path;
}
