/*
 * Turns a package's two flags and the owner's four callbacks into the menu of a PpPackageCard,
 * which does the rest.
 */
#include "pick_photo/page/package/pp_upsell_package_tile.h"

namespace {

PpPackageCardBehaviour packageTileMenu(const PpUpsellPackageFields& package, PpUpsellPackageTileActions actions) {
  // The flags are copied into the menu's lambda, so the wording stays as it was when the tile was
  // built; after a toggle only a new tile shows the opposite entry.
  const bool required = package.isRequired > 0;
  const bool recommended = package.isRecommended > 0;
  return PpPackageCardBehaviour{
      .menu =
          [required, recommended, actions = std::move(actions)] {
            return std::vector<PpMenuAction>{
                {required ? QStringLiteral("取消必选") : QStringLiteral("设为必选"), actions.toggleRequired},
                {recommended ? QStringLiteral("取消推荐") : QStringLiteral("设为推荐"), actions.toggleRecommended},
                {QStringLiteral("编辑"), actions.edit},
                {QStringLiteral("删除"), actions.remove},
            };
          },
      .onTap = {},
  };
}

}  // namespace

PpUpsellPackageTile::PpUpsellPackageTile(const PpUpsellPackageFields& package, PpUpsellPackageTileActions actions,
                                         QWidget* parent)
    : PpPackageCard(package, packageTileMenu(package, std::move(actions)), parent) {}
