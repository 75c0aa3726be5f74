// A pick page controller's outside world that answers nothing: no info bars, no telemetry, no pre-retouch, no
// browsers to tell, no folder watch, and no photo sizes (the rows hold them already).
#pragma once

#include <memory>
#include <optional>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pp_pick_seams.h"
#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

namespace bench {

class PpQuietSeams final : public ViewUtil, public AppTelemetry, public PpPreRetouch, public PpPickServerNotices,
                           public PpFolderWatcher, public PpPhotoSizes {
 public:
  void showInfoBar(const InfoBarOptions&) override {}
  void releaseAllLoading() override {}
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  QCoro::Task<> flush() override { co_return; }
  QCoro::Task<bool> presetExists(std::int64_t) override { co_return false; }
  QCoro::Task<> retouch(QString, QString, std::int64_t) override { co_return; }
  void afterImageChange(std::int64_t, std::int64_t) override {}
  void afterProjectStructureChange(std::int64_t) override {}
  std::unique_ptr<PpFolderSubscription> watch(const QString&, Handler) override { return nullptr; }
  QCoro::Task<std::optional<QSize>> pixelSize(QString) override { co_return std::nullopt; }
};

}  // namespace bench
