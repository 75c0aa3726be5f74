// The image exports of the open project: the name sheet, with the seated faces read afresh, laid out and
// painted under the loading overlay, and the transparent roster in a chosen style; each PNG written where
// the user chose.
#include <exception>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_name_sheet_image.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/controller/gpr_roster_excel_export.h"
#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "utils/available_memory.h"

namespace {

const FilePickerTypeGroup kPngType{QStringLiteral("PNG"), {QStringLiteral("png")}};

// A face counts as seated when it has a gridRow. The list is taken by value, so the erasing
// touches this function's own copy, and the remaining faces keep their order.
std::vector<GprGroupFace> seatedOnly(std::vector<GprGroupFace> faces) {
  std::erase_if(faces, [](const GprGroupFace& face) { return !face.gridRow; });
  return faces;
}

}  // namespace

// The save path is picked first, then _buildNameSheet renders the sheet, then the bytes are
// written. A cancelled picker returns before _busy is set, so there is no busy state to undo.
QCoro::Task<std::optional<QString>> GprProjectDetailController::exportRosterImage(GprPageHandle page) {
  if (!canExportRoster()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("暂无可导出的名单数据"), InfoBarSeverity::Warning);
    co_return std::nullopt;
  }
  WorkTicket ticket = _work.ticket();
  const QString suggested = QStringLiteral("合影名单_%1_%2.png")
                                .arg(gprExportFileStem(_project.name))
                                .arg(_clock().now().toMSecsSinceEpoch());
  const std::optional<QString> path = co_await _deps.pickers.pickSavePath(suggested, kPngType);
  // _groupImage is tested after the picker because the page can change while the coroutine is
  // suspended, and _buildNameSheet dereferences it without a check.
  if (!path || !_groupImage) co_return std::nullopt;
  // An absent loading bar is replaced by a function that does nothing, so the calls below need no
  // test.
  const std::function<void(double, const QString&)> progress =
      _deps.showLoadingBar ? _deps.showLoadingBar() : [](double, const QString&) {};
  progress(0, QStringLiteral("正在导出合影名单为图片…"));
  _busy = true;
  _notify();
  // Three outcomes are told apart: a written file passes its path on, a sheet without seated faces
  // passes an empty path and no failure, and an exception passes an empty path with its text.
  std::optional<QString> failure;
  bool written = false;
  try {
    const QByteArray png = co_await _buildNameSheet(progress);
    if (!png.isEmpty()) {
      gprWriteFileReplacing(*path, png);
      written = true;
    }
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  co_return _endOverlayExport(page, QStringLiteral("exportRosterImage"), written ? *path : QString(), failure);
}

// The sheet's bytes; empty when no face is seated any more. Failures throw with their text.
QCoro::Task<QByteArray> GprProjectDetailController::_buildNameSheet(std::function<void(double, const QString&)> progress) {
  // A missing dimension counts as 0, and if either is below 1 both are measured from the stored
  // file. A recorded width of 4000 with no height is therefore replaced as well.
  std::int64_t width = _groupImage->width.value_or(0);
  std::int64_t height = _groupImage->height.value_or(0);
  if (width < 1 || height < 1) {
    const bridge::ImageDimensions size = co_await _engine().imageDimensions(_groupImage->storedPath);
    width = size.width;
    height = size.height;
  }
  std::vector<GprGroupFace> seated = seatedOnly(co_await _store().listGroupFaces(_project.id));
  if (seated.empty()) co_return QByteArray();
  // The height comes before the width in this call.
  std::expected<GprNameSheetPng, QString> png =
      co_await gprBuildRosterNameSheetPng(static_cast<int>(height), static_cast<int>(width), std::move(progress),
                                          std::move(seated), _project.name, _availableMemory());
  // Turning the error into an exception lets the caller's single catch handle it together with
  // engine, store and file errors. The text is UTF-8 both ways, so Chinese messages survive.
  if (!png) throw std::runtime_error(png.error().toStdString());
  co_return std::move(png->bytes);
}

GprAvailableMemory GprProjectDetailController::_availableMemory() const {
  return _deps.availableMemory ? _deps.availableMemory : GprAvailableMemory(availableMemoryBytes);
}

QCoro::Task<std::optional<QString>> GprProjectDetailController::exportRosterTransparentPng(
    GprPageHandle page, GprTransparentRosterStyle style) {
  if (!canExportRoster()) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("暂无可导出的名单数据"), InfoBarSeverity::Warning);
    co_return std::nullopt;
  }
  WorkTicket ticket = _work.ticket();
  // The faces are read before the picker opens, so an empty roster ends without asking for a path,
  // and a seat changed while the picker is open does not show in this PNG.
  std::vector<GprGroupFace> seated = seatedOnly(co_await _store().listGroupFaces(_project.id));
  if (seated.empty()) co_return std::nullopt;
  const QString suggested = QStringLiteral("合影名单透明_%1_%2.png")
                                .arg(gprExportFileStem(_project.name))
                                .arg(_clock().now().toMSecsSinceEpoch());
  const std::optional<QString> path = co_await _deps.pickers.pickSavePath(suggested, kPngType);
  if (!path) co_return std::nullopt;
  if (_deps.showLoadingBar) _deps.showLoadingBar()(0, QStringLiteral("正在导出透明名单…"));
  _busy = true;
  _notify();
  std::optional<QString> failure;
  try {
    std::expected<GprTransparentRosterPng, QString> png =
        co_await gprBuildTransparentRosterGridPng(std::move(seated), std::move(style), _availableMemory());
    if (!png) throw std::runtime_error(png.error().toStdString());
    gprWriteFileReplacing(*path, png->bytes);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  co_return _endOverlayExport(page, QStringLiteral("exportRosterTransparentPng"), *path, failure);
}
