// The slider tables of the portrait panel: single rows and left/right pairs with their link flag.
#pragma once

#include <QString>
#include <variant>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_slider_row.h"

struct PrPairRow {
  QString key;  // the pair's object name
  QString label;
  double PrAdjustState::*left;
  double PrAdjustState::*right;
  bool PrAdjustState::*linked;
  std::optional<double> PrAdjustChanges::*leftChange;
  std::optional<double> PrAdjustChanges::*rightChange;
  std::optional<bool> PrAdjustChanges::*linkedChange;
};

using PrPortraitRow = std::variant<PrSliderRow, PrPairRow>;

enum class PrFaceTab { FaceShape, Eyebrows, Eyes, Nose, Mouth };
inline constexpr int kPrFaceTabCount = 5;

APP_EXPORT std::vector<PrPortraitRow> prSkinRows();
APP_EXPORT std::vector<PrPortraitRow> prFaceRows(PrFaceTab tab);
APP_EXPORT std::vector<PrPortraitRow> prHairRows();
APP_EXPORT std::vector<PrPortraitRow> prRetouchDetailRows();
APP_EXPORT std::vector<PrPortraitRow> prBodyRows();

// A side of a pair moved to v: that side, and the other too while linked.
APP_EXPORT PrAdjustStatePtr prPairMoved(const PrAdjustStatePtr& s, const PrPairRow& pair, bool leftSide, double v);
// The link flipped; turning it off copies the left value to the right.
APP_EXPORT PrAdjustStatePtr prPairLinkToggled(const PrAdjustStatePtr& s, const PrPairRow& pair);
