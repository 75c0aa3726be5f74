/*
 * Carries out one decoded message against the repositories and then reports the change through the
 * effects. Photo changes are stored only for a photo of the given project, and they put a
 * confirmed project back to picking. Confirming checks the quota rules before it writes anything,
 * then stores the packages, then the phase. The effects run after the writes they report, so a
 * receiver that reads the records again finds the new state. Messages that do not apply, such as
 * one for another project's photo, end without an error.
 */
#include "pick_photo/service/pp_pick_message_handler.h"

#include <algorithm>

#include "pick_photo/service/pp_pick_quota.h"

namespace {

// Picked and done both count as confirmed: a photo change or a withdrawal takes either back to
// picking, and a new confirmation does nothing.
bool isConfirmed(std::int64_t phase) { return phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone; }

std::int64_t pickedCount(const std::vector<PpImage>& photos, const std::optional<PpProjectSettings>& settings) {
  // Without settings, or in mode 0, a status of 1 counts. In other modes stars or a flag count and
  // status does not: 0 stars with flag 2 is a pick.
  const bool tickMode = !settings || settings->pickMode == 0;
  return std::ranges::count_if(photos, [tickMode](const PpImage& photo) {
    return tickMode ? photo.status == 1 : photo.stars > 0 || photo.flag > 0;
  });
}

}  // namespace

PpPickMessageHandler::PpPickMessageHandler(AppDatabase& database, PpPickMessageEffects effects)
    : _images(database), _projects(database), _settings(database), _packages(database), _effects(std::move(effects)) {}

QCoro::Task<std::optional<QString>> PpPickMessageHandler::handle(std::int64_t projectId, PpPickClientMessage message) {
  if (auto* value = std::get_if<PpPhotoValueMessage>(&message)) {
    co_await storePhotoValue(projectId, *value);
  } else if (auto* texts = std::get_if<PpTagsRemarkMessage>(&message)) {
    co_await storeTagsRemark(projectId, std::move(*texts));
  } else if (auto* packages = std::get_if<PpSelectPackagesMessage>(&message)) {
    co_await selectPackages(projectId, std::move(*packages));
  } else if (auto* confirm = std::get_if<PpConfirmPickMessage>(&message)) {
    // The only message whose refusal goes back to the sender as text.
    std::optional<QString> refusal = co_await confirmPick(projectId, std::move(*confirm));
    co_return refusal;
  } else {
    co_await revokePick(projectId);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<PpImage>> PpPickMessageHandler::projectPhoto(std::int64_t projectId, std::int64_t photoId) {
  std::optional<PpImage> photo = co_await _images.getImageById(photoId);
  // The id comes from the browser, so a photo of another project is treated like one that does not
  // exist.
  if (photo && photo->projectId != projectId) photo.reset();
  co_return photo;
}

QCoro::Task<> PpPickMessageHandler::storePhotoValue(std::int64_t projectId, PpPhotoValueMessage message) {
  const std::optional<PpImage> photo = co_await projectPhoto(projectId, message.imageId);
  if (!photo) co_return;
  switch (message.field) {
    case PpPhotoField::Status: co_await _images.updateImageStatus(photo->id, message.value); break;
    case PpPhotoField::Stars: co_await _images.updateImageStars(photo->id, message.value); break;
    case PpPhotoField::Flag: co_await _images.updateImageFlag(photo->id, message.value); break;
    case PpPhotoField::Recommended: co_await _images.updateImageRecommended(photo->id, message.value); break;
  }
  co_await afterPhotoChange(projectId, photo->id);
}

QCoro::Task<> PpPickMessageHandler::storeTagsRemark(std::int64_t projectId, PpTagsRemarkMessage message) {
  const std::optional<PpImage> photo = co_await projectPhoto(projectId, message.imageId);
  if (!photo) co_return;
  co_await _images.updateImageTagsAndRemark(photo->id, std::move(message.tags), std::move(message.remark));
  co_await afterPhotoChange(projectId, photo->id);
}

QCoro::Task<> PpPickMessageHandler::afterPhotoChange(std::int64_t projectId, std::int64_t photoId) {
  const std::optional<PpProject> project = co_await _projects.getProject(projectId);
  const bool reopened = project && isConfirmed(project->pickPhase);
  if (reopened) {
    co_await _projects.updatePickPhase(projectId, pp_pick_phase::kPicking);
    // The snapshot goes out only when the phase changed; a plain mark needs just the row sent
    // below.
    _effects.broadcastSnapshot(projectId);
  }
  _effects.notifyDesktop({.projectId = projectId, .refreshPhase = reopened, .imageDbId = photoId, .refreshSettings = false});
  _effects.broadcastImageRow(projectId, photoId);
}

QCoro::Task<> PpPickMessageHandler::selectPackages(std::int64_t projectId, PpSelectPackagesMessage message) {
  std::optional<PpProjectSettings> settings = co_await _settings.getProjectSettings(projectId);
  if (!settings) co_return;
  const std::vector<PpProjectUpsellPackage> packages = co_await _packages.listByProject(projectId);
  // The browser's ids are filtered and completed against the project's own packages before they
  // are encoded.
  const PpPackageIds chosen = ppPickNormalizeChosenPackageIds(message.packageIds, settings, packages);
  settings->selectedUpsellPackageIds = PpSettingsRepository::encodeSelectedUpsellPackageIds(chosen);
  co_await _settings.updateProjectSettings(*settings);
  _effects.notifyDesktop({.projectId = projectId, .refreshPhase = false, .imageDbId = std::nullopt, .refreshSettings = true});
  _effects.broadcastSnapshot(projectId);
}

QCoro::Task<std::optional<QString>> PpPickMessageHandler::confirmPick(std::int64_t projectId, PpConfirmPickMessage message) {
  const std::optional<PpProject> project = co_await _projects.getProject(projectId);
  // No text comes back here or for an empty pick, so an empty result does not prove that the pick
  // was stored.
  if (!project || isConfirmed(project->pickPhase)) co_return std::nullopt;
  const std::vector<PpImage> photos = co_await _images.getProjectImages(projectId);
  std::optional<PpProjectSettings> settings = co_await _settings.getProjectSettings(projectId);
  const std::vector<PpProjectUpsellPackage> packages = co_await _packages.listByProject(projectId);
  const std::int64_t count = pickedCount(photos, settings);
  if (count == 0) co_return std::nullopt;
  // Asked before the package gate, because no selection can lift this block: there is neither a
  // package nor a per-photo price.
  if (ppPickFloatingPickConfirmBlocked(count, settings, packages)) co_return QString::fromUtf8(kConfirmBlocked);
  // Only the project's packages, the required ones added, one choice where only one is allowed: a client
  // cannot pass the gate with packages it was never offered.
  const PpPackageIds chosen = ppPickNormalizeChosenPackageIds(message.selectedPackageIds, settings, packages);
  // The gate sees the normalized set, the same one stored below, so required packages count
  // towards the photos covered.
  if (std::optional<QString> gate = ppPickConfirmPackageGateMessage(chosen, count, settings, packages)) co_return gate;
  // Without settings there is no record to hold the selection, and only the phase is stored.
  if (settings) {
    settings->selectedUpsellPackageIds = PpSettingsRepository::encodeSelectedUpsellPackageIds(chosen);
    co_await _settings.updateProjectSettings(*settings);
  }
  // Last of the writes, so the phase turns to picked only once the selection is stored.
  co_await _projects.updatePickPhase(projectId, pp_pick_phase::kPicked);
  _effects.notifyDesktop({.projectId = projectId, .refreshPhase = false, .imageDbId = std::nullopt, .refreshSettings = true});
  _effects.broadcastSnapshot(projectId);
  co_return std::nullopt;
}

QCoro::Task<> PpPickMessageHandler::revokePick(std::int64_t projectId) {
  const std::optional<PpProject> project = co_await _projects.getProject(projectId);
  if (!project || !isConfirmed(project->pickPhase)) co_return;
  co_await _projects.updatePickPhase(projectId, pp_pick_phase::kPicking);
  _effects.notifyDesktop({.projectId = projectId, .refreshPhase = true, .imageDbId = std::nullopt, .refreshSettings = false});
  _effects.broadcastSnapshot(projectId);
}
