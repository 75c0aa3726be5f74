/*
 * Sets up a pick project on disk and in the database and runs the page's real controller on it,
 * with the app around it replaced by doubles. A test usually writes photos, makes a project, opens
 * it and then acts on the controller, calling settle so that its work has ended before anything is
 * checked. The controller reports back through the fixture's shared members: notices, questions,
 * log lines and change counts. Closing comes before the data fixture is torn down, because the
 * controller and its detached work use the same database.
 */
#include "pp_pick_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"

namespace pp_test {

void PpPickFixture::SetUp() {
  PpDataFixture::SetUp();
  _shots = QFileInfo(appDataDir()).path() + QStringLiteral("/shots");
  makeFolder(_shots);
  for (const char* name : {"pp_project_updated", "pp_images_imported"}) {
    const QString event = QString::fromLatin1(name);
    // The returned subscriptions are kept, since the counting lasts only as long as they do. Each
    // handler holds its own copy of the event name.
    _listening.push_back(events.on(event, [this, event](const QVariant&) { ++_eventCounts[event]; }));
  }
}

void PpPickFixture::TearDown() {
  if (controller) close();
  // A released controller may still have work running here. It must end before the base class
  // takes the database away.
  EXPECT_TRUE(detachedTasks.drain(std::chrono::seconds(30)));
  _listening.clear();
  PpDataFixture::TearDown();
}

QString PpPickFixture::writePhoto(const QString& relative, QColor colour) {
  const QString path = _shots + u'/' + relative;
  makeFolder(QFileInfo(path).path());
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  // Every name that does not end in .png, in any case, is stored as JPEG, whatever its extension
  // says.
  const bool png = relative.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  EXPECT_TRUE(image.save(path, png ? "PNG" : "JPG")) << path.toStdString();
  return path;
}

std::int64_t PpPickFixture::makeProject(PickSettings settings, std::optional<std::int64_t> retouchPresetId) {
  const std::int64_t presetId = addPreset(QStringLiteral("预设"), 1);
  const std::int64_t projectId =
      await(PpProjectRepository(database(), clock()).createProject(QStringLiteral("客片"), _shots, retouchPresetId));
  await(PpSettingsRepository(database()).createProjectSettingsFromPickPreset(projectId, presetId));
  // The preset only supplies a complete settings row. These four values then replace its own, so a
  // test depends on PickSettings and not on the preset's defaults.
  exec(QStringLiteral("UPDATE pp_project_settings SET pick_mode = %1, is_pass_mode = %2, recommend_pin_first = %3, "
                      "random_order = %4 WHERE project_id = %5")
           .arg(settings.pickMode)
           .arg(settings.passMode)
           .arg(settings.pinFirst)
           .arg(settings.randomOrder)
           .arg(projectId));
  return projectId;
}

void PpPickFixture::setPhase(std::int64_t projectId, std::int64_t phase) {
  // Written straight to the table, so an open controller keeps its old phase until something makes
  // it read again.
  exec(QStringLiteral("UPDATE pp_projects SET pick_phase = %1 WHERE id = %2").arg(phase).arg(projectId));
}

std::int64_t PpPickFixture::phase(std::int64_t projectId) {
  return queryInt(QStringLiteral("SELECT pick_phase FROM pp_projects WHERE id = %1").arg(projectId));
}

std::optional<PpProject> PpPickFixture::project(std::int64_t projectId) {
  return await(PpProjectRepository(database(), clock()).getProject(projectId));
}

std::unique_ptr<PickPhotoController> PpPickFixture::newController(PpProject project,
                                                                  std::optional<QSet<QString>> pickOnly) {
  auto made = std::make_unique<PickPhotoController>(
      PickPhotoControllerDeps{
          .database = database(),
          .events = events,
          .viewUtil = bars,
          .telemetry = telemetry,
          .sizes = sizes,
          .preRetouch = retouch,
          .watcher = watcher,
          .server = *notices,
          .imageCache = imageCache,
          .detachedTasks = &detachedTasks,
          .clock = clock(),
          .shuffleSeed = 7,
          .ask =
              [this](QWidget*, QString title, QString content) -> QCoro::Task<bool> {
            // The question is recorded and answered at once with the current value of answer, so a
            // test has to set that before the step that asks.
            asked.append({title, content});
            co_return answer;
          },
          .debugLog = [this](const QString& line) { logs << line; },
      },
      std::move(project), std::move(pickOnly));
  QObject::connect(made.get(), &PickPhotoController::changed, [this, held = made.get()] {
    ++_changes;
    if (onChange) onChange(*held);
  });
  return made;
}

PickPhotoController& PpPickFixture::open(std::int64_t projectId, std::optional<QSet<QString>> pickOnly) {
  const std::optional<PpProject> opened = project(projectId);
  // A fatal assertion cannot be used in a function that returns a value. For a missing project the
  // failure is recorded and an empty project is opened instead.
  EXPECT_TRUE(opened.has_value());
  controller = newController(opened.value_or(PpProject{}), std::move(pickOnly));
  controller->onInit();
  settle();
  return *controller;
}

void PpPickFixture::close() {
  // The controller is closed first, then its remaining work is awaited, and only then is it
  // destroyed.
  controller->onClose();
  settle();
  controller.reset();
}

void PpPickFixture::closeAndRelease() {
  controller->onClose();
  // Ownership leaves the fixture before the controller takes itself over. The member is then null,
  // so settle does nothing and TearDown does not close it again.
  PickPhotoController* released = controller.release();
  released->release(std::unique_ptr<RegisteredController>(released));
}

void PpPickFixture::settle() {
  if (controller) await(controller->idle());
}

QStringList PpPickFixture::listedNames() const {
  QStringList names;
  for (const auto& photo : controller->photos()) names << photo->fileName;
  return names;
}

QStringList PpPickFixture::rowNames() {
  QStringList names;
  const std::int64_t rows = count(QStringLiteral("pp_images"));
  // Reads one name per query, with offsets 0, 1 and 2 for three rows. The order by name keeps the
  // result independent of the order of insertion.
  for (std::int64_t i = 0; i < rows; ++i)
    names << queryText(QStringLiteral("SELECT name FROM pp_images ORDER BY name LIMIT 1 OFFSET %1").arg(i)).value_or(QString());
  return names;
}

LocalPhoto& PpPickFixture::photoNamed(const QString& name) const {
  for (const auto& photo : controller->photos())
    if (photo->fileName == name) return *photo;
  // There is no photo to refer to, so a wrong name ends the test with an exception that tells the
  // name.
  throw std::runtime_error("no photo " + name.toStdString());
}

}  // namespace pp_test
