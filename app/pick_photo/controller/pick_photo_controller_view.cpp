// The grid's filters and display values, and the packages chosen on the client's behalf.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "pick_photo/controller/pp_evict_file_image_cache.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/service/pp_pick_quota.h"
#include "utils/view_util.h"

namespace {

// A value of zero or less switches the test off. With value 3, mode 0 keeps 3 stars and more, mode
// 1 keeps 3 and fewer, unrated photos included, and mode 2 keeps exactly 3. An unknown mode lets
// the photo pass.
bool passesStarTest(const LocalPhoto& photo, std::int64_t compareMode, std::int64_t value) {
  if (value <= 0) return true;
  switch (compareMode) {
    case 0: return photo.stars >= value;
    case 1: return photo.stars <= value;
    case 2: return photo.stars == value;
    default: return true;
  }
}

// Filter numbers are not quite flag values: 0 has to mean no filter, so photos with flag 0 are
// asked for with 3.
bool passesFlagTest(const LocalPhoto& photo, std::int64_t flagFilter) {
  switch (flagFilter) {
    case 1: return photo.flag == 1;
    case 2: return photo.flag == 2;
    case 3: return photo.flag == 0;
    default: return true;
  }
}

int clampedToggle(int value) { return std::max(0, std::min(1, value)); }

}  // namespace

// The pointers are borrowed from _photos, in its order, and hold only while the photo stays in
// that list.
std::vector<LocalPhoto*> PickPhotoController::getExportPhotos(std::int64_t flagFilter, std::int64_t starCompareMode,
                                                              std::int64_t starValue) const {
  std::vector<LocalPhoto*> kept;
  for (const auto& photo : _photos)
    if (passesStarTest(*photo, starCompareMode, starValue) && passesFlagTest(*photo, flagFilter)) kept.push_back(photo.get());
  return kept;
}

std::vector<LocalPhoto*> PickPhotoController::filteredByStarList() const {
  return getExportPhotos(_flagFilter, _starCompare, _starFilter);
}

void PickPhotoController::changeStarFilter(std::int64_t value) { _setFilter(_starFilter, value); }

void PickPhotoController::changeStarCompare(std::int64_t mode) { _setFilter(_starCompare, mode); }

void PickPhotoController::changeFlagFilter(std::int64_t value) { _setFilter(_flagFilter, value); }

// Takes the field itself by reference so that the setters share one path. The epoch rises and the
// notice goes out even when the value is unchanged.
void PickPhotoController::_setFilter(std::int64_t& filter, std::int64_t value) {
  filter = value;
  ++_masonryEpoch;
  _notify();
}

// Resets the three fields together for a single notice; _condition is left as it is.
void PickPhotoController::clearStarFilter() {
  _starFilter = 0;
  _starCompare = 0;
  _flagFilter = 0;
  ++_masonryEpoch;
  _notify();
}

void PickPhotoController::changeCondition(std::int64_t value) { _setFilter(_condition, value); }

void PickPhotoController::toggleStarFilter() {
  _starFilterBarShown = !_starFilterBarShown;
  _notify();
}

void PickPhotoController::setPickShowPhotoInfo(int value) {
  // The clamped value is compared, so a call with 5 while the setting is already 1 changes nothing
  // and sends no notice.
  if (clampedToggle(value) == _showPhotoInfo) return;
  _showPhotoInfo = clampedToggle(value);
  _notify();
}

void PickPhotoController::setPickThumbFit(int value) {
  if (clampedToggle(value) == _thumbFit) return;
  _thumbFit = clampedToggle(value);
  _notify();
}

void PickPhotoController::setPickListLayout(int value) {
  if (clampedToggle(value) == _listLayout) return;
  _listLayout = clampedToggle(value);
  ++_masonryEpoch;
  _notify();
}

// The inverse of setGridThumbnailFromSliderT: that one squares the position, this one takes the
// root. A size a quarter of the way up the range gives 0.5. Clamping first keeps the root's
// argument between 0 and 1.
double PickPhotoController::gridThumbnailSliderT() const {
  const int size = std::max(kMinThumbnailSize, std::min(kMaxThumbnailSize, _gridThumbnailSize));
  return std::sqrt(static_cast<double>(size - kMinThumbnailSize) / (kMaxThumbnailSize - kMinThumbnailSize));
}

// Squaring gives the small sizes more of the slider's travel: position 0.5 lands a quarter of the
// way up the range, not half.
void PickPhotoController::setGridThumbnailFromSliderT(double t) {
  const double clamped = std::max(0.0, std::min(1.0, t));
  const double exact = (kMaxThumbnailSize - kMinThumbnailSize) * clamped * clamped + kMinThumbnailSize;
  // Adding 0.5 before the floor rounds to the nearest whole size, so 120.4 becomes 120 and 120.5
  // becomes 121.
  const int size = std::max(kMinThumbnailSize, std::min(kMaxThumbnailSize, static_cast<int>(std::floor(exact + 0.5))));
  // Slider moves too small to change the whole size end here, which spares the grid a new layout.
  if (size == _gridThumbnailSize) return;
  _gridThumbnailSize = size;
  ++_masonryEpoch;
  _notify();
}

void PickPhotoController::bumpWatermarkImageEpoch() {
  if (!_watermarkFolder.isEmpty()) {
    const QString watermark = QDir(_watermarkFolder).filePath(PpSettingsRepository::kProjectWatermarkFile);
    // Eviction needs a cache and an existing file. The epoch below rises regardless, so a removed
    // watermark is announced too.
    if (_imageCache && QFileInfo::exists(watermark)) ppEvictFileImageCache(*_imageCache, watermark);
  }
  ++_watermarkEpoch;
  _notify();
}

void PickPhotoController::adoptProjectSettings(PpProjectSettings settings) {
  _settings = std::move(settings);
  // Read through _settings, because the parameter has just been moved from.
  _pickMode = _settings->pickMode;
  _passMode = _settings->isPassMode > 0;
  // Must come after _settings is filled, since the stored package choice is decoded from it.
  syncSelectedUpsellPackagesFromProjectSettings();
}

// The settings take effect at once, while the watermark folder follows after a wait; the one
// notice goes out when both are in place.
QCoro::Task<> PickPhotoController::takeStoredProjectSettings(PpProjectSettings settings) {
  const WorkTicket ticket = _work.ticket();
  adoptProjectSettings(std::move(settings));
  auto locating = pp_folders::projectWatermarkDir(_project.id, _project.name);
  const QString watermarkFolder = co_await locating;
  if (!ticket) co_return;
  _watermarkFolder = watermarkFolder;
  _notify();
}

QCoro::Task<> PickPhotoController::toggleSelectedUpsellPackage(std::int64_t packageId) {
  const PpPackageToggle toggle = ppPickTogglePackage(_chosenPackageIds, packageId, _settings, _packages);
  // Warning and change are judged separately, so a toggle can warn and still go through.
  if (toggle.warning) _viewUtil.showInfoBar({.content = *toggle.warning, .title = {}, .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
  if (!toggle.changed) co_return;
  _chosenPackageIds = toggle.chosen;
  // The page is told of the new choice before it is stored, so the display does not wait for the
  // database.
  _notify();
  auto storing = _storeChosenPackages();
  co_await storing;
}

QCoro::Task<> PickPhotoController::_storeChosenPackages() {
  if (_closed || !_settings) co_return;
  const WorkTicket ticket = _work.ticket();
  _settings->selectedUpsellPackageIds = PpSettingsRepository::encodeSelectedUpsellPackageIds(_chosenPackageIds);
  const auto repositories = _repositories;
  auto storing = repositories->settings.updateProjectSettings(*_settings);
  co_await storing;
  // The write has finished by now, so the browsers are told as long as the controller itself
  // lives, a weaker test than the full ticket used elsewhere.
  if (!ticket.ownerAlive()) co_return;
  _server.afterProjectStructureChange(_project.id);
}

QCoro::Task<> PickPhotoController::refreshUpsellPackagesAndSelection() {
  if (_closed) co_return;
  auto settling = _readSettingsAndPackages(false);
  co_await settling;
  if (!_work.isClosed()) _notify();
}

void PickPhotoController::syncSelectedUpsellPackagesFromProjectSettings() {
  const auto decoded = PpSettingsRepository::decodeSelectedUpsellPackageIds(
      _settings ? _settings->selectedUpsellPackageIds : std::optional<QString>{});
  // The stored ids are normalised against the settings and packages now held, so a change to
  // _packages calls for another run of this.
  _chosenPackageIds = ppPickNormalizeChosenPackageIds(decoded, _settings, _packages);
}
