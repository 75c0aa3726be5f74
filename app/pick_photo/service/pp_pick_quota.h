// The quota and package rules of a pick: whether a package must be chosen, what blocks a confirmation, the
// extra amount due, the selectable count shown, how cents are written, and how a choice of packages is
// normalised and toggled. Pure functions: the desktop and the pick server judge a confirmation alike.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/data/pp_upsell_packages.h"

using PpPackageIds = std::set<std::int64_t>;

namespace pp_quota_texts {
inline const QString kChoosePackageFirst = QStringLiteral("请先选择优惠套餐");
inline const QString kPackagesTooSmall = QStringLiteral("所选套餐包含张数不足，请补充套餐或调整选片");
inline const QString kRequiredCannotBeRemoved = QStringLiteral("必选套餐不支持取消");
inline const QString kSingleChoiceOnly = QStringLiteral("不支持选择多个套餐");
}  // namespace pp_quota_texts

// Picked photos beyond the base quota; 0 without settings or without a base quota.
APP_EXPORT std::int64_t ppPickOverBaseCount(std::int64_t pickedCount, const std::optional<PpProjectSettings>& settings);

// Rule 1: the client must choose a package before confirming.
APP_EXPORT bool ppPickRequiresPackageChoiceBeforeConfirm(std::int64_t pickedCount,
                                                         const std::optional<PpProjectSettings>& settings,
                                                         const std::vector<PpProjectUpsellPackage>& packages);
// Rule 2: the message that blocks a confirmation, or none.
APP_EXPORT std::optional<QString> ppPickConfirmPackageGateMessage(const PpPackageIds& chosen, std::int64_t pickedCount,
                                                                  const std::optional<PpProjectSettings>& settings,
                                                                  const std::vector<PpProjectUpsellPackage>& packages);
// Rule 3: a base of 0 with nothing to buy can never be confirmed.
APP_EXPORT bool ppPickFloatingPickConfirmBlocked(std::int64_t pickedCount, const std::optional<PpProjectSettings>& settings,
                                                 const std::vector<PpProjectUpsellPackage>& packages);
// Rule 4: the extra amount due in cents.
APP_EXPORT std::int64_t ppPickExtraTotalCentsWithSelection(const PpPackageIds& chosen, std::int64_t pickedCount,
                                                           const std::optional<PpProjectSettings>& settings,
                                                           const std::vector<PpProjectUpsellPackage>& packages);
// Rule 5: the selectable total shown to the client.
APP_EXPORT std::int64_t ppPickOptionalSelectableCount(const std::optional<PpProjectSettings>& settings,
                                                      std::int64_t fallbackCount,
                                                      const std::vector<PpProjectUpsellPackage>& packages);
// Rule 6: 1234 → "12.34", 1230 → "12.3", 1200 → "12"; no currency sign.
APP_EXPORT QString ppPickFormatYuanFromCents(std::int64_t cents);

// Rule 7: the decoded choice without unknown ids, with every required package, and in single-choice mode
// with required packages exactly those.
APP_EXPORT PpPackageIds ppPickNormalizeChosenPackageIds(const PpPackageIds& decoded,
                                                        const std::optional<PpProjectSettings>& settings,
                                                        const std::vector<PpProjectUpsellPackage>& packages);

// Rule 8: the outcome of toggling one package on the desktop.
struct APP_EXPORT PpPackageToggle {
  PpPackageIds chosen;             // the new choice; the old one when nothing changed
  bool changed = false;
  std::optional<QString> warning;  // set on a refusal
};
APP_EXPORT PpPackageToggle ppPickTogglePackage(const PpPackageIds& chosen, std::int64_t packageId,
                                               const std::optional<PpProjectSettings>& settings,
                                               const std::vector<PpProjectUpsellPackage>& packages);
