// The card of one upsell package in the package settings, whose menu reads, in this order, "取消必选" or
// "设为必选", "取消推荐" or "设为推荐", "编辑" and "删除".
#pragma once

#include <functional>

#include "app_export.h"
#include "pick_photo/page/package/pp_package_card.h"

struct PpUpsellPackageTileActions {
  std::function<void()> toggleRequired;
  std::function<void()> toggleRecommended;
  std::function<void()> edit;
  std::function<void()> remove;
};

class APP_EXPORT PpUpsellPackageTile : public PpPackageCard {
  Q_OBJECT

 public:
  PpUpsellPackageTile(const PpUpsellPackageFields& package, PpUpsellPackageTileActions actions,
                      QWidget* parent = nullptr);
};
