// The slider tables of the colour panel's sections, grouped as they are boxed on screen.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_slider_row.h"

struct PrRowGroup {
  QString caption;  // empty: none
  bool boxed = false;
  std::vector<PrSliderRow> rows;
};

APP_EXPORT std::vector<PrRowGroup> prWhiteBalanceRows();
APP_EXPORT std::vector<PrRowGroup> prToneRows();
// The eight colours of the HSL section; the field each edits follows the tab read at the moment of use.
APP_EXPORT std::vector<PrRowGroup> prHslRows(std::function<int()> tab);
APP_EXPORT std::vector<PrRowGroup> prDetailRows();
APP_EXPORT std::vector<PrRowGroup> prGrainRows();
// The lens rows less the 锁定剪裁 switch, which the panel adds to the first group.
APP_EXPORT std::vector<PrRowGroup> prLensRows();
APP_EXPORT std::vector<PrRowGroup> prCalibrationRows();
