// The page state's sync: the chosen parts of the current photo's state merged into the sidecars of the
// selected photos, read and written as one batch each, then their bookkeeping and thumbnails brought up to date.
#include <QPointer>

#include <ranges>

#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_page_state.h"

QCoro::Task<> PrPageState::syncToSelected(PrSyncSettings settings) {
  if (_selectedIndices.empty()) co_return;
  QPointer<PrPageState> self(this);
  setSyncing(true);
  const int count = static_cast<int>(_photos.size());
  // Taken now, in the selection's order: the list may change while the sidecars are read and written.
  std::vector<std::int64_t> targets;
  for (const int index : _selectedIndices) {
    if (index >= 0 && index < count) targets.push_back(_photos[static_cast<std::size_t>(index)].id);
  }
  std::optional<QString> failure;
  const int written = co_await _writeSyncTargets(_adjustState, settings, targets, failure);
  if (!self) co_return;
  if (_mounted) {
    setSyncing(false);
    if (failure) {
      _info(InfoBarSeverity::Error, QStringLiteral("同步失败"),
            QStringLiteral("已同步 %1 张照片的参数，其余照片未同步：%2").arg(written).arg(*failure));
    } else {
      _info(InfoBarSeverity::Success, {}, QStringLiteral("已同步 %1 张照片的参数").arg(written));
    }
  } else {
    _isSyncing = false;
  }
  targets.resize(static_cast<std::size_t>(written));
  _start(regenerateThumbnailsOf(std::move(targets)));
}

QCoro::Task<int> PrPageState::_writeSyncTargets(PrAdjustStatePtr source, const PrSyncSettings& settings,
                                                std::vector<std::int64_t> ids, std::optional<QString>& failure) {
  QPointer<PrPageState> self(this);
  const QString projectPath = _project.path;
  const std::vector<PrAdjustStatePtr> loaded = co_await _loadSidecars(ids);
  if (!self) co_return 0;
  std::vector<PrSidecarWrite> writes;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    writes.push_back(PrSidecarWrite{.imageId = ids[i], .state = prMergeState(*source, *loaded[i], settings)});
  }
  const PrSidecarBatchResult saved = co_await PrXmpUtil::saveAll(projectPath, writes);
  failure = saved.failure;
  if (!self) co_return saved.saved;
  for (const PrSidecarWrite& write : writes | std::views::take(saved.saved)) {
    _undoRedo.removeImage(write.imageId);
    _updateCropDisplayInfo(write.imageId, *write.state);
    if (write.state->isSameAsInitial()) {
      _editedImageIds.erase(write.imageId);
    } else {
      _editedImageIds.insert(write.imageId);
    }
  }
  co_return saved.saved;
}
