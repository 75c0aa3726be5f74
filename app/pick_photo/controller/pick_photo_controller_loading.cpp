// Loading the page: the project, its settings and packages, the photo rows or the first scan of the folder.
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/service/pp_pick_quota.h"
#include "utils/drop_import_paths.h"

namespace {

constexpr int kNotifyEvery = 12;
const QSize kUnknownSize(500, 500);
const QString kCacheFolderName = QStringLiteral(".vexilo_cache");

// Limits redraws while photos come in: 30 photos give steps at 12, 24 and 30, the last one because
// the total is reached.
bool isStep(std::size_t done, std::size_t total) { return done % kNotifyEvery == 0 || done == total; }

}  // namespace

// The settings come before the photos because _passMode decides both the first condition and the
// status of newly scanned photos. The folder watch and the pre-retouch start only once the list
// stands. A failed ticket check after any wait ends the start there.
QCoro::Task<> PickPhotoController::_initialise() {
  const WorkTicket ticket = _work.ticket();
  const auto repositories = _repositories;
  auto reading = repositories->projects.getProject(_project.id);
  const std::optional<PpProject> fresh = co_await reading;
  if (!ticket) co_return;
  // Without a row, the project given to the constructor stays in use.
  if (fresh) _project = *fresh;
  auto settling = _readSettingsAndPackages(true);
  co_await settling;
  if (!ticket) co_return;
  _loading = true;
  _notify();

  auto listing = repositories->images.getProjectImages(_project.id);
  std::vector<PpImage> images = co_await listing;
  if (!ticket) co_return;
  if (!images.empty()) {
    _totalCount = static_cast<int>(images.size());
    _notify();
    auto building = _rebuildList(std::move(images), true);
    co_await building;
    if (!ticket) co_return;
    _totalCount = static_cast<int>(_photos.size());
    _condition = _passMode ? 1 : 0;
    // Cleared before the ordering, because the ordering notifies and the page should then find the
    // list finished.
    _loading = false;
    applyPhotoListOrdering();
  } else {
    auto scanning = _scanFolder();
    co_await scanning;
    if (!ticket) co_return;
  }
  _startFolderWatch();
  _start(_runPreRetouch());
  // Marks can exist before the phase has moved: a first scan in pass mode gives every photo status
  // 1, so in tick mode a non-empty project goes straight to picking. Both branches notify,
  // _changePhase by itself.
  if (_project.pickPhase == pp_pick_phase::kNotStarted && isPickActive()) {
    auto moving = _changePhase(pp_pick_phase::kPicking);
    co_await moving;
  } else {
    _notify();
  }
}

// Everything is read into locals first and moved into the members after the last wait, with no
// suspension between them. The page therefore never sees new settings beside old packages, and a
// failed ticket check leaves the old state whole.
QCoro::Task<> PickPhotoController::_readSettingsAndPackages(bool createMissing) {
  const WorkTicket ticket = _work.ticket();
  const auto repositories = _repositories;
  const std::int64_t projectId = _project.id;
  auto reading = repositories->settings.getProjectSettings(projectId);
  std::optional<PpProjectSettings> settings = co_await reading;
  if (!settings && createMissing) {
    auto creating = repositories->settings.createProjectSettingsFromDefaultPickPreset(projectId);
    settings = co_await creating;
  }
  auto locating = pp_folders::projectWatermarkDir(projectId, _project.name);
  const QString watermarkFolder = co_await locating;
  auto listing = repositories->packages.listByProject(projectId);
  std::vector<PpProjectUpsellPackage> packages = co_await listing;
  if (!ticket) co_return;
  _settings = std::move(settings);
  // If there are still no settings, the pick mode falls back to the default of PpPickOptions and
  // pass mode is off.
  _pickMode = _settings ? _settings->pickMode : PpPickOptions{}.pickMode;
  _passMode = _settings && _settings->isPassMode > 0;
  _watermarkFolder = watermarkFolder;
  _packages = std::move(packages);
  syncSelectedUpsellPackagesFromProjectSettings();
}

// Gives the path back only while its file exists. When the file is gone, the stored path is
// cleared too, so later loads no longer meet it. No member is used after the wait, so no ticket is
// needed.
QCoro::Task<std::optional<QString>> PickPhotoController::_checkedRetouchedPath(std::int64_t imageId,
                                                                                std::optional<QString> path) {
  if (!path || path->isEmpty()) co_return std::nullopt;
  if (QFileInfo::exists(*path)) co_return path;
  const auto repositories = _repositories;
  auto clearing = repositories->images.updateImageRetouchedPath(imageId, std::nullopt);
  co_await clearing;
  co_return std::nullopt;
}

// Works in two ways. In steps, it appends to _photos as it goes, so the list must be empty at the
// start; otherwise it leaves the list alone until all rows are checked and lets _placePhotos
// exchange it in one go. The retouched path of each row is checked against the disk on the way.
QCoro::Task<> PickPhotoController::_rebuildList(std::vector<PpImage> images, bool notifyInSteps) {
  const WorkTicket ticket = _work.ticket();
  std::vector<LocalPhoto> fresh;
  fresh.reserve(images.size());
  std::size_t shown = 0;
  for (const PpImage& image : images) {
    LocalPhoto photo = LocalPhoto::fromImage(image);
    auto checking = _checkedRetouchedPath(image.id, image.retouchedPath);
    photo.retouchedPath = co_await checking;
    if (!ticket.ownerAlive()) co_return;
    fresh.push_back(std::move(photo));
    if (notifyInSteps && isStep(fresh.size(), images.size())) {
      // `shown` remembers how far the list has come: with 30 rows, the steps append photos 1 to
      // 12, 13 to 24 and 25 to 30.
      for (; shown < fresh.size(); ++shown) _photos.push_back(std::make_unique<LocalPhoto>(fresh[shown]));
      _notify();
    }
  }
  if (!notifyInSteps) _placePhotos(fresh);
}

// Matches by image id. With 1, 2 and 3 held and rows 3 and 4 coming in, object 3 is kept and
// overwritten, 4 is created, and 1 and 2 are destroyed with `held`, so pointers to those two end
// here. The new list takes the order of `fresh`.
void PickPhotoController::_placePhotos(const std::vector<LocalPhoto>& fresh) {
  std::unordered_map<std::int64_t, std::unique_ptr<LocalPhoto>> held;
  for (auto& photo : _photos) held.emplace(photo->imageId, std::move(photo));
  Photos placed;
  placed.reserve(fresh.size());
  for (const LocalPhoto& photo : fresh) {
    const auto existing = held.find(photo.imageId);
    // The second test covers an id that comes twice: the first took the object and left a null
    // pointer, so the next gets an object of its own.
    if (existing != held.end() && existing->second) {
      *existing->second = photo;  // the same object, so references the page holds stay valid
      placed.push_back(std::move(existing->second));
    } else {
      placed.push_back(std::make_unique<LocalPhoto>(photo));
    }
  }
  _photos = std::move(placed);
}

// Never fails on an unreadable photo: no answer, a std::exception or a side of zero or less all
// give 500 x 500, so the photo still joins the project.
QCoro::Task<QSize> PickPhotoController::_sizeOrDefault(QString path) {
  PpPhotoSizes& sizes = _sizes;
  try {
    auto reading = sizes.pixelSize(std::move(path));
    const std::optional<QSize> size = co_await reading;
    if (size && size->width() > 0 && size->height() > 0) co_return *size;
  } catch (const std::exception&) {
    // An engine failure counts as an unknown size, as when the engine is not ready.
  }
  co_return kUnknownSize;
}

PpImage PickPhotoController::_newImage(const QString& path, QSize size, std::int64_t createdAt) const {
  PpImage image;
  image.projectId = _project.id;
  image.path = path;
  // "D:/shoot/a.jpg" gives "a.jpg". Without a slash, lastIndexOf returns -1 and the whole path
  // becomes the name.
  image.name = path.mid(path.lastIndexOf(u'/') + 1);
  image.width = size.width();
  image.height = size.height();
  // In pass mode a photo starts out selected, and unticking it is what takes it out.
  image.status = _passMode ? 1 : 0;
  image.createdAt = createdAt;
  return image;
}

QCoro::Task<> PickPhotoController::_scanFolder() {
  const WorkTicket ticket = _work.ticket();
  const auto repositories = _repositories;
  auto collecting = collectImagePathsUnderRoot(_project.path);
  QStringList paths = co_await collecting;
  if (!ticket) co_return;
  // The cache folder's name anywhere in the path excludes a file, at any depth. An empty _pickOnly
  // means no restriction.
  paths.removeIf([this](const QString& path) {
    return path.contains(kCacheFolderName) || (!_pickOnly.isEmpty() && !_pickOnly.contains(path));
  });
  // Compares file names alone, character by character, so "b/1.jpg" comes before "a/2.jpg" and
  // "10.jpg" before "2.jpg". Equal names from different folders keep the order in which they were
  // collected. The rows are inserted in this order.
  std::ranges::stable_sort(paths, [](const QString& a, const QString& b) {
    return QStringView(a).mid(a.lastIndexOf(u'/') + 1) < QStringView(b).mid(b.lastIndexOf(u'/') + 1);
  });
  _totalCount = static_cast<int>(paths.size());
  _scannedCount = 0;
  _condition = _passMode ? 1 : 0;
  _notify();

  // One time is taken for the whole scan, so all its rows share the same createdAt.
  const std::int64_t scanTime = _clock->now().toMSecsSinceEpoch();
  std::vector<PpImage> made;
  for (const QString& path : paths) {
    if (_closed) break;
    auto sizing = _sizeOrDefault(path);
    const QSize size = co_await sizing;
    if (!ticket.ownerAlive()) co_return;
    made.push_back(_newImage(path, size, scanTime));
    ++_scannedCount;
    if (!_closed && isStep(made.size(), paths.size())) _notify();
  }
  if (!made.empty()) {
    auto inserting = repositories->images.insertImages(std::move(made));
    co_await inserting;
    // The rows are read back because the list needs the stored image ids, by which _placePhotos
    // and the marks find their photos.
    auto listing = repositories->images.getProjectImages(_project.id);
    std::vector<PpImage> images = co_await listing;
    if (!ticket.ownerAlive()) co_return;
    auto building = _rebuildList(std::move(images), false);
    co_await building;
    if (!ticket.ownerAlive()) co_return;
  }
  applyPhotoListOrdering();
  _loading = false;
  auto announcing = _announcePhotosAdded();
  co_await announcing;
}

// The project list and the browsers learn of new photos.
QCoro::Task<> PickPhotoController::_announcePhotosAdded() {
  // All that is needed is copied out of the controller first, so the steps after the wait do not
  // touch it. The project's counts are updated before the event goes out, so whoever reads them on
  // hearing it finds the new numbers.
  const auto repositories = _repositories;
  const std::int64_t projectId = _project.id;
  EventBus& events = _events;
  PpPickServerNotices& server = _server;
  auto counting = repositories->projects.updateProjectStats(projectId);
  co_await counting;
  events.emit(QStringLiteral("pp_images_imported"), QVariant::fromValue(projectId));
  server.afterProjectStructureChange(projectId);
}

// Photos that remain keep their objects, since the rebuild goes through _placePhotos. The page is
// notified twice: by the ordering once the list is new, and at the end once the settings and
// packages are.
QCoro::Task<> PickPhotoController::reloadFromDatabase() {
  const WorkTicket ticket = _work.ticket();
  if (_closed) co_return;
  const auto repositories = _repositories;
  auto reading = repositories->projects.getProject(_project.id);
  const std::optional<PpProject> fresh = co_await reading;
  if (!ticket) co_return;
  if (fresh) _project = *fresh;
  auto listing = repositories->images.getProjectImages(_project.id);
  std::vector<PpImage> images = co_await listing;
  if (!ticket) co_return;
  auto building = _rebuildList(std::move(images), false);
  co_await building;
  if (!ticket) co_return;
  _totalCount = static_cast<int>(_photos.size());
  applyPhotoListOrdering();
  auto settling = _readSettingsAndPackages(true);
  co_await settling;
  if (!ticket) co_return;
  _notify();
}
