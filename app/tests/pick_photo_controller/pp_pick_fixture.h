// A pick project over a real photo folder and database, opened by the pick page's controller with the
// doubles of the app around it.
#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "pp_pick_doubles.h"
#include "support/recording_telemetry.h"
#include "utils/detached_tasks.h"
#include "utils/event_bus.h"

class DecodedImageCache;

namespace pp_test {

struct PickSettings {
  std::int64_t pickMode = 1;  // 0 tick, 1 stars and flags
  std::int64_t passMode = 0;
  std::int64_t pinFirst = 0;
  std::int64_t randomOrder = 0;
};

class PpPickFixture : public PpDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // <root>/shots
  QString shots() const { return _shots; }
  // A JPEG (PNG for a .png name) of the colour at <shots>/<relative>; its path.
  QString writePhoto(const QString& relative, QColor colour = Qt::gray);
  // A project over <shots> with settings from a fresh pick preset, changed as given.
  std::int64_t makeProject(PickSettings settings = {}, std::optional<std::int64_t> retouchPresetId = std::nullopt);
  void setPhase(std::int64_t projectId, std::int64_t phase);
  std::int64_t phase(std::int64_t projectId);

  std::optional<PpProject> project(std::int64_t projectId);
  // A controller on the project over the fixture's doubles, not started.
  std::unique_ptr<PickPhotoController> newController(PpProject project, std::optional<QSet<QString>> pickOnly);
  // Opens the page's controller on the project and waits for its loading.
  PickPhotoController& open(std::int64_t projectId, std::optional<QSet<QString>> pickOnly = std::nullopt);
  // Closes and drops the controller after its work has ended.
  void close();
  // As the registry does when the page goes: closes the controller and hands it over for deletion.
  void closeAndRelease();
  void settle();

  QStringList listedNames() const;
  QStringList rowNames();
  LocalPhoto& photoNamed(const QString& name) const;
  int changes() const { return _changes; }
  int eventCount(const QString& name) const { return _eventCounts.value(name); }

  EventBus events;
  RecordingInfoBars bars;
  RecordingTelemetry telemetry;
  TableSizes sizes;
  CopyingRetouch retouch;
  FakeFolderWatcher watcher;
  RecordingServerNotices server;
  PpPickServerNotices* notices = &server;  // where the controller's notices to the browsers go
  QStringList logs;
  QList<std::pair<QString, QString>> asked;  // title, content
  bool answer = true;
  std::function<void(const PickPhotoController&)> onChange;  // called at every change notice
  DetachedTasks detachedTasks;
  DecodedImageCache* imageCache = nullptr;  // handed to the controller  // where a released controller's last work runs
  std::unique_ptr<PickPhotoController> controller;

 private:
  QString _shots;
  int _changes = 0;
  QHash<QString, int> _eventCounts;
  std::vector<EventSubscription> _listening;
};

}  // namespace pp_test
