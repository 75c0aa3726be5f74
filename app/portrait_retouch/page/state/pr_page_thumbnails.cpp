// The page state's thumbnail regeneration for photos whose adjustments changed without being shown: each
// photo's whole frame rendered small by the engine, its cached previews dropped so that the preview renders
// it afresh, and the photo list told when each file is new.
#include <QPointer>
#include <QVariant>

#include <algorithm>

#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "utils/app_file_system.h"
#include "service/error_format.h"

namespace {

constexpr std::uint32_t kThumbnailQuality = 85;
constexpr std::uint32_t kThumbnailMaxSide = 300;

// The whole frame: the list draws the crop over the thumbnail itself.
EngineRetouchCrop identityCrop() { return EngineRetouchCrop{0, 0, 1, 1, 0, false, false, 0}; }

QString cacheFile(const QString& cacheDir, std::int64_t imageId, const QString& suffix) {
  return cacheDir + u'/' + QString::number(imageId) + suffix;
}

void throwOnFailure(const AppFsResult<void>& result) {
  if (!result) throw AppFileSystemException(result.error());
}

}  // namespace

QCoro::Task<> PrPageState::regenerateThumbnails(std::vector<int> indices) {
  // The photos are taken now: a deletion meanwhile must not redirect an index to a photo that was not asked for.
  std::vector<std::int64_t> ids;
  for (const int index : indices) {
    if (index >= 0 && index < static_cast<int>(_photos.size())) ids.push_back(_photos[static_cast<std::size_t>(index)].id);
  }
  return regenerateThumbnailsOf(std::move(ids));
}

QCoro::Task<> PrPageState::regenerateThumbnailsOf(std::vector<std::int64_t> imageIds) {
  QPointer<PrPageState> self(this);
  std::vector<std::int64_t> targets;
  for (const std::int64_t id : imageIds) {
    if (std::ranges::find(_photos, id, &PrImage::id) != _photos.end()) targets.push_back(id);
  }
  co_await prepareExportMemory();
  if (!self) co_return;
  // A folder that cannot be made fails each rendering below, which is logged there.
  (void)AppFileSystem::current().createDirectories(cacheDir());
  if (_mounted) {
    _thumbnailBusyIds.clear();
    _thumbnailBusyIds.insert(targets.begin(), targets.end());
    Q_EMIT changed();
  }
  for (const std::int64_t target : targets) {
    const auto found = std::ranges::find(_photos, target, &PrImage::id);
    if (found == _photos.end()) continue;  // deleted meanwhile
    const PrImage photo = *found;
    co_await _regenerateThumbnail(photo);
    if (!self) co_return;
    if (_mounted) {
      _thumbnailBusyIds.erase(photo.id);
      Q_EMIT changed();
    }
    _deps.events.emit(QString::fromLatin1(kPrThumbnailUpdated), QVariant::fromValue(photo.id));
  }
}

QCoro::Task<> PrPageState::_regenerateThumbnail(const PrImage& photo) {
  QPointer<PrPageState> self(this);
  const QString cache = cacheDir();
  PrRetouchingService* retouch = _deps.retouch;
  const PrAdjustStatePtr state = co_await _loadSidecar(photo.id);
  if (!self) co_return;
  AppFileSystem& files = AppFileSystem::current();
  for (const QString& kind : {QStringLiteral("full"), QStringLiteral("realtime")}) {
    const QString preview = cacheFile(cache, photo.id, QStringLiteral("_preview_") + kind + QStringLiteral(".jpg"));
    if (files.entryType(preview, false) != AppEntryType::Missing) (void)files.removeFile(preview);
  }
  const QString full = cacheFile(cache, photo.id, QStringLiteral("_thumb_full.jpg"));
  QString failure;
  try {
    if (!retouch) throw std::runtime_error("没有可用的初修引擎");
    co_await retouch->retouchPortraitImage(photo.path, full, PrRetouchParams::fromState(*state), identityCrop(),
                                           kThumbnailMaxSide, kThumbnailQuality);
    if (!state->isColorAdjustModulesDefault() && files.entryType(full, true) == AppEntryType::File) {
      throwOnFailure(files.copyFile(full, cacheFile(cache, photo.id, QStringLiteral("_thumb_realtime.jpg"))));
    }
    co_return;
  } catch (const std::exception& e) {
    failure = errorOwnText(e);
  }
  _logFailure(self, QStringLiteral("缩略图生成失败: ") + photo.path + QStringLiteral(", 错误: ") + failure);
}
