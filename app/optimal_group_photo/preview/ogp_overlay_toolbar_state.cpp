/*
 * Pure arithmetic behind the toolbar's zoom label and title width.
 */
#include "optimal_group_photo/preview/ogp_overlay_toolbar_state.h"

#include <cmath>

#include "utils/clamp_between.h"

double ogpPhotoScale(double viewScale, double previewWidth, int photoWidth) {
  if (photoWidth <= 0 || previewWidth <= 0) return viewScale;
  // A preview 1000 wide of a photo 4000 wide, viewed at 1, gives 0.25.
  return viewScale * previewWidth / photoWidth;
}

QString ogpZoomLabelText(double viewScale) {
  return QString::number(std::lround(viewScale * 100)) + QLatin1Char('%');
}

double ogpToolbarTitleWidth(double bandWidth, const OgpOverlayToolbarState& state) {
  // A band of 1200 leaves 712; bake and history shown reduce it to 586.
  double rest = bandWidth - 220 - 268;
  if (state.bakeShown) rest -= 34;
  if (state.restoreShown) rest -= 34;
  if (state.compareShown) rest -= 36;
  if (state.historyShown()) rest -= 92;
  return value_bounds::clampBetween(rest, 48, bandWidth);
}
