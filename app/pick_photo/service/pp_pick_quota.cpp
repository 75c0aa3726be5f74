/*
 * Works out what a guest may pick, what it costs and whether the pick can be confirmed, from the
 * project's settings and its packages. These functions store nothing and take everything they need
 * as arguments. The base count is the starting point: photos beyond it are covered by chosen
 * packages first, and the rest are priced one by one. The confirmation checks apply only when the
 * base count is set to 0; an unset count leaves nothing over.
 */
#include "pick_photo/service/pp_pick_quota.h"

#include <algorithm>

namespace {

bool hasPackages(const std::vector<PpProjectUpsellPackage>& packages) { return !packages.empty(); }

// The pointer leads into the caller's list and lasts only as long as that list is unchanged.
const PpProjectUpsellPackage* findPackage(const std::vector<PpProjectUpsellPackage>& packages, std::int64_t id) {
  const auto found = std::find_if(packages.begin(), packages.end(), [id](const auto& package) { return package.id == id; });
  return found == packages.end() ? nullptr : &*found;
}

bool anyRequired(const std::vector<PpProjectUpsellPackage>& packages) {
  return std::any_of(packages.begin(), packages.end(), [](const auto& package) { return package.isRequired > 0; });
}

PpPackageIds requiredIds(const std::vector<PpProjectUpsellPackage>& packages) {
  PpPackageIds ids;
  for (const PpProjectUpsellPackage& package : packages) {
    if (package.isRequired > 0) ids.insert(package.id);
  }
  return ids;
}

bool singleChoice(const std::optional<PpProjectSettings>& settings) {
  return !settings || settings->upsellPackagesAllowMulti < 1;
}

// The chosen packages of the list, each once.
std::vector<const PpProjectUpsellPackage*> chosenPackages(const PpPackageIds& chosen,
                                                          const std::vector<PpProjectUpsellPackage>& packages) {
  // Goes through the packages rather than the ids, so an id that is not in the list adds no price
  // and covers no photo.
  std::vector<const PpProjectUpsellPackage*> found;
  for (const PpProjectUpsellPackage& package : packages) {
    if (chosen.contains(package.id)) found.push_back(&package);
  }
  return found;
}

std::int64_t coveredPhotos(const PpPackageIds& chosen, const std::vector<PpProjectUpsellPackage>& packages) {
  std::int64_t covered = 0;
  // A negative photo count is taken as 0, so it cannot use up what other packages cover.
  for (const PpProjectUpsellPackage* package : chosenPackages(chosen, packages)) covered += std::max<std::int64_t>(package->photoCount, 0);
  return covered;
}

// Nothing can be bought: no package and no price per extra photo.
bool nothingToBuy(const PpProjectSettings& settings, const std::vector<PpProjectUpsellPackage>& packages) {
  return !hasPackages(packages) && settings.upsellPerPhotoExtra <= 0;
}

}  // namespace

std::int64_t ppPickOverBaseCount(std::int64_t pickedCount, const std::optional<PpProjectSettings>& settings) {
  // A base of 20 leaves 5 over for 25 picks and 0 for 18.
  if (!settings || !settings->baseSelectableCount || *settings->baseSelectableCount >= pickedCount) return 0;
  return pickedCount - *settings->baseSelectableCount;
}

bool ppPickRequiresPackageChoiceBeforeConfirm(std::int64_t pickedCount, const std::optional<PpProjectSettings>& settings,
                                              const std::vector<PpProjectUpsellPackage>& packages) {
  // An unset base count does not equal 0, so only an explicit 0 passes. With it every picked photo
  // is over the base, and without a per-photo price only packages can pay for them.
  return settings && settings->upsellEnabled > 0 && settings->upsellPerPhotoExtra <= 0 &&
      settings->baseSelectableCount == 0 && hasPackages(packages) && ppPickOverBaseCount(pickedCount, settings) > 0;
}

std::optional<QString> ppPickConfirmPackageGateMessage(const PpPackageIds& chosen, std::int64_t pickedCount,
                                                       const std::optional<PpProjectSettings>& settings,
                                                       const std::vector<PpProjectUpsellPackage>& packages) {
  if (!ppPickRequiresPackageChoiceBeforeConfirm(pickedCount, settings, packages)) return std::nullopt;
  if (chosen.empty()) return pp_quota_texts::kChoosePackageFirst;
  // 12 picks over a base of 0 need packages for at least 12 photos; one of 10 is refused.
  if (coveredPhotos(chosen, packages) < ppPickOverBaseCount(pickedCount, settings)) return pp_quota_texts::kPackagesTooSmall;
  return std::nullopt;
}

bool ppPickFloatingPickConfirmBlocked(std::int64_t pickedCount, const std::optional<PpProjectSettings>& settings,
                                      const std::vector<PpProjectUpsellPackage>& packages) {
  // Base 0 with nothing to buy leaves no way to pay for even one photo.
  return pickedCount >= 1 && settings && settings->baseSelectableCount == 0 && nothingToBuy(*settings, packages);
}

std::int64_t ppPickExtraTotalCentsWithSelection(const PpPackageIds& chosen, std::int64_t pickedCount,
                                                const std::optional<PpProjectSettings>& settings,
                                                const std::vector<PpProjectUpsellPackage>& packages) {
  if (!settings || settings->upsellEnabled <= 0 || nothingToBuy(*settings, packages)) return 0;
  const std::int64_t overBase = ppPickOverBaseCount(pickedCount, settings);
  if (chosen.empty()) return settings->upsellPerPhotoExtra * overBase;
  std::int64_t total = 0;
  for (const PpProjectUpsellPackage* package : chosenPackages(chosen, packages)) total += package->priceCents;
  // Base 20 and 35 picks leave 15 over. A package of 10 photos at 5000 cents covers 10, and the
  // other 5 at 300 each bring the total to 6500. Packages that cover more than is needed leave 0,
  // not a credit.
  const std::int64_t uncovered = std::max<std::int64_t>(overBase - coveredPhotos(chosen, packages), 0);
  return total + settings->upsellPerPhotoExtra * uncovered;
}

std::int64_t ppPickOptionalSelectableCount(const std::optional<PpProjectSettings>& settings, std::int64_t fallbackCount,
                                           const std::vector<PpProjectUpsellPackage>& packages) {
  if (!settings || !settings->baseSelectableCount) return fallbackCount;
  // With nothing on sale the base count is the limit; otherwise the guest may go past it, so the
  // caller's fallback stands.
  if (settings->upsellEnabled <= 0 || nothingToBuy(*settings, packages)) return *settings->baseSelectableCount;
  return fallbackCount;
}

QString ppPickFormatYuanFromCents(std::int64_t cents) {
  // Whole numbers throughout: the magnitude in unsigned form, so that the lowest value does not overflow.
  const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  QString text = QStringLiteral("%1%2.%3")
                     .arg(cents < 0 ? QStringLiteral("-") : QString())
                     .arg(magnitude / 100)
                     .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
  // At most the two decimals and then the point go: 1250 gives 12.5, 1200 gives 12, and 10000
  // gives 100 with its own zeros kept.
  if (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

PpPackageIds ppPickNormalizeChosenPackageIds(const PpPackageIds& decoded, const std::optional<PpProjectSettings>& settings,
                                             const std::vector<PpProjectUpsellPackage>& packages) {
  PpPackageIds chosen;
  for (const std::int64_t id : decoded) {
    if (findPackage(packages, id)) chosen.insert(id);
  }
  const PpPackageIds required = requiredIds(packages);
  chosen.insert(required.begin(), required.end());
  // With single choice, required packages replace the guest's own: package 5 chosen and package 3
  // required gives just 3.
  if (singleChoice(settings) && !required.empty()) return required;
  return chosen;
}

PpPackageToggle ppPickTogglePackage(const PpPackageIds& chosen, std::int64_t packageId,
                                    const std::optional<PpProjectSettings>& settings,
                                    const std::vector<PpProjectUpsellPackage>& packages) {
  const PpProjectUpsellPackage* package = findPackage(packages, packageId);
  // An unknown id changes nothing and gives no warning.
  if (!package) return {chosen, false, std::nullopt};
  const auto refuse = [&chosen](const QString& warning) { return PpPackageToggle{chosen, false, warning}; };
  const bool isChosen = chosen.contains(packageId);
  if (isChosen && package->isRequired > 0) return refuse(pp_quota_texts::kRequiredCannotBeRemoved);
  PpPackageIds next = chosen;
  if (!singleChoice(settings)) {
    if (isChosen) {
      next.erase(packageId);
    } else {
      next.insert(packageId);
    }
    return {next, true, std::nullopt};
  }
  if (isChosen) {
    // Required packages come back below, so clearing removes only the optional ones.
    next.clear();
  } else {
    // A required package already holds the single place, so an optional one cannot take it.
    if (anyRequired(packages) && package->isRequired <= 0) return refuse(pp_quota_texts::kSingleChoiceOnly);
    next = {packageId};
  }
  // Choosing one of two required packages would otherwise leave the other out.
  const PpPackageIds required = requiredIds(packages);
  next.insert(required.begin(), required.end());
  return {next, true, std::nullopt};
}
