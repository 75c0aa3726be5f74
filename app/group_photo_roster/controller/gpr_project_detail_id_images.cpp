// The roster's edits of single photos: one made from an unmatched face, renaming, deleting one, and the
// bulk deletion under the progress dialog.
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/controller/gpr_roster_queries.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"

// Stores a new photo that takes over the face's feature, then binds the face to it. Blank names,
// unknown faces and faces that already have a photo are ignored.
QCoro::Task<> GprProjectDetailController::createIdImageFromUnmatchedGroupFace(std::int64_t faceId, QString name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) co_return;
  WorkTicket ticket = _work.ticket();
  if (!co_await _ensureEngines()) co_return;
  // Looked up only after the engines are ready, since the list may change during that wait and an
  // earlier pointer could dangle.
  const GprGroupFace* face = _loadedFace(faceId);
  if (face == nullptr || face->idImageId || !_groupImage) co_return;
  // Copied out of the face, so the steps below no longer depend on the pointer into _groupFaces.
  const QByteArray feature = face->feature;
  _busy = true;
  _notify();
  try {
    // No file of its own: the photo is the face's cut from the group photo.
    const std::int64_t idImageId =
        co_await _store().insertIdImage(_project.id, trimmed, QString(), std::nullopt, std::nullopt, feature);
    // The photo has to be inserted first, because its new id is what the face is bound to.
    co_await _store().updateGroupFaceMatch(faceId, idImageId, 1.0, trimmed);
    co_await _finish();
    _showInfoBar(QStringLiteral("成功"), QStringLiteral("已创建人物并关联到该人脸"), InfoBarSeverity::Success);
  } catch (const std::exception& error) {
    _showError(QString::fromUtf8(error.what()));
  }
  _busy = false;
  _notify();
}

// A missing name counts as a blank one: nothing is stored, and the reload lets the views show the
// old name again.
QCoro::Task<> GprProjectDetailController::renameIdImage(std::int64_t idImageId, std::optional<QString> name) {
  WorkTicket ticket = _work.ticket();
  const QString trimmed = name.value_or(QString()).trimmed();
  if (!trimmed.isEmpty()) {
    co_await _store().updateIdImageDisplayName(idImageId, trimmed);
    // Faces carry their own copy of the name in matchedName, so those bound to this photo have to
    // be updated along with it.
    co_await _store().syncGroupFaceMatchedNamesForIdImage(idImageId, trimmed, _project.id);
    co_await refreshAll();
    _announce();
  } else {
    co_await refreshAll();
  }
  _notify();
}

QCoro::Task<> GprProjectDetailController::deleteIdImageById(GprPageHandle page, std::int64_t idImageId) {
  if (_busy || std::ranges::find(_idImages, idImageId, &GprIdImage::id) == _idImages.end()) co_return;
  WorkTicket ticket = _work.ticket();
  _busy = true;
  _notify();
  try {
    co_await _store().deleteIdImage(idImageId, _project.id);
    co_await _finish();
    if (page) _showInfoBar(QStringLiteral("成功"), QStringLiteral("已删除人物"), InfoBarSeverity::Success);
  } catch (const std::exception& error) {
    _showError(QString::fromUtf8(error.what()));
  }
  _busy = false;
  _notify();
}

QCoro::Task<> GprProjectDetailController::clearRosterIdImages(GprPageHandle page, bool onlyUnmatched) {
  if (_busy) co_return;
  // With no faces every photo would count as unmatched, and the request would delete the whole
  // roster.
  if (onlyUnmatched && _groupFaces.empty()) co_return;
  std::vector<std::int64_t> ids;
  for (const GprIdImage& image : _idImages) {
    // The ids are collected before the first deletion, so the loop does not run over _idImages
    // while it is being reloaded.
    if (!onlyUnmatched || !gprFaceBoundToIdImage(_groupFaces, image.id)) ids.push_back(image.id);
  }
  if (ids.empty() || !page) co_return;
  WorkTicket ticket = _work.ticket();
  _busy = true;
  // Reset before the dialog opens; a cancel left over from an earlier run would otherwise end the
  // loop before its first deletion.
  _clearCancelled = false;
  _finalPublished = false;
  _notify();
  co_await _clearIdImages(page, std::move(ids), onlyUnmatched);
  _busy = false;
  _notify();
}

QCoro::Task<> GprProjectDetailController::_clearIdImages(GprPageHandle page, std::vector<std::int64_t> ids,
                                                         bool onlyUnmatched) {
  const QString refreshing = QStringLiteral("正在刷新…");
  std::optional<QString> failure;
  // The dialog keeps the cancel callback and may outlive the controller. A QPointer turns null
  // when its object is destroyed, so a late cancel then does nothing.
  QPointer<GprProjectDetailController> self(this);
  std::function<void()> onCancel = [self] {
    if (self) self->_clearCancelled = true;
  };
  co_await _openProgressDialog(page, std::move(onCancel));
  _emitProgress(QStringLiteral("准备删除…"), true, 0);
  const std::size_t total = ids.size();
  std::size_t deleted = 0;
  try {
    for (const std::int64_t id : ids) {
      // Tested between photos, so a deletion already begun is completed. If the cancel comes
      // during the second of 3, two are deleted and the run ends as stopped; if it comes during
      // the last, the run counts as done.
      if (_clearCancelled) break;
      co_await _store().deleteIdImage(id, _project.id);
      ++deleted;
      _emitProgress(QStringLiteral("正在删除 %1/%2").arg(deleted).arg(total), true,
                    static_cast<double>(deleted) / static_cast<double>(total));
    }
    // Only a cancel before the first deletion leads here, since ids is not empty and a failure
    // jumps to the handler. Nothing has changed, so no refresh is needed.
    if (deleted == 0) {
      _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
      co_return;
    }
    _emitProgress(refreshing, true, 1);
    co_await _finish();
  } catch (const std::exception& error) {
    // Only the message is kept here, because C++ does not allow co_await inside a catch handler
    // and the refresh after a failure has to be awaited.
    failure = QString::fromUtf8(error.what());
  }
  if (failure) {
    // The photos deleted so far stay deleted; the counts and lists catch up with them.
    _emitProgress(refreshing, true, 1);
    try {
      co_await _finish();
    } catch (const std::exception& finishError) {
      // A second failure is only logged, so that the user gets to see the first one, which stopped
      // the deletion.
      qDebug().noquote() << QStringLiteral("[GPR] 清空人物后刷新失败:") << QString::fromUtf8(finishError.what());
    }
    _emitFinal(QString::fromUtf8(gpr_final_message::kFailed));
    _showError(*failure);
    co_return;
  }
  if (deleted < total) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kStoppedDeleting));
    if (page) _showInfoBar(QStringLiteral("提示"), QStringLiteral("已停止删除，部分人物已删除"), InfoBarSeverity::Warning);
    co_return;
  }
  _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
  if (page) {
    _showInfoBar(QStringLiteral("完成"), onlyUnmatched ? QStringLiteral("已清空未匹配人物") : QStringLiteral("已清空全部人物"),
                 InfoBarSeverity::Success);
  }
}
