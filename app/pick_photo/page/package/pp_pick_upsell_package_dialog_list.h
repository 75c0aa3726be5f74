// The chooser's scrolling list of package coupons, top to bottom, each selected when the pick holds its
// package. A tap toggles the package through the pick and shows the pick's choice again; a target package
// is scrolled into view once the list has first been drawn.
#pragma once

#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_packages.h"
#include "pick_photo/service/pp_pick_quota.h"

class PickPhotoController;
class PpUpsellPackagePickTile;
class QVariantAnimation;
class QVBoxLayout;

struct PpPackageListSeams {
  std::function<std::vector<PpProjectUpsellPackage>()> packages;  // in the pick's order
  std::function<PpPackageIds()> chosen;
  std::function<void(std::int64_t packageId)> toggle;  // applies the pick's rules; may refuse
};
APP_EXPORT PpPackageListSeams ppPackageListSeamsOver(PickPhotoController& controller);

class APP_EXPORT PpPickUpsellPackageDialogList final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr double kTargetAlignment = 0.08;  // the target's place down the view
  static constexpr int kScrollMs = 280;

  PpPickUpsellPackageDialogList(PpPackageListSeams seams, std::optional<std::int64_t> scrollToPackageId,
                              QWidget* parent = nullptr);

  // Reads the packages and the choice again; tiles of packages still listed are kept.
  void refresh();
  PpUpsellPackagePickTile* tileFor(std::int64_t packageId) const;
  // The scroll offset that shows the tile 8 % down the view, within the scroll range.
  int targetOffsetFor(const PpUpsellPackagePickTile& tile) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _scrollToTargetIfNeeded();

  PpPackageListSeams _seams;
  std::optional<std::int64_t> _target;
  bool _scrolledOnce = false;
  QVBoxLayout* _column = nullptr;
  std::map<std::int64_t, PpUpsellPackagePickTile*> _tiles;
  QVariantAnimation* _scrolling = nullptr;
};
