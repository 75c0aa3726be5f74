// Where the merge celebration draws its layers at progress t (0..1 over its three seconds): the landing
// slot, the flight of each thumbnail, the whirl, the flash and the growing merged picture. Pure functions of
// the measured rectangles, so that the timeline can be checked without painting.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "app_export.h"

// The preview area below its 47-pixel toolbar: at least 1 high.
APP_EXPORT QRectF ogpCelebrationTargetRect(const QRectF& previewBox);
// The square where the thumbnails land: a tenth of the shorter side, 36 to 72, centred on the target.
APP_EXPORT QRectF ogpCelebrationFlyEndSlot(const QRectF& target);
APP_EXPORT double ogpCelebrationFusionT(double t);
APP_EXPORT double ogpCelebrationFillT(double t);

APP_EXPORT double ogpCelebrationDimOpacity(double t);
APP_EXPORT double ogpCelebrationCaptionOpacity(double t);  // 0 outside 0.04 < t < 0.56
// The caption's line: across the target, below the preview's toolbar, which shows the photo's name.
APP_EXPORT QRectF ogpCelebrationCaptionRect(const QRectF& target);

struct OgpFlyingThumb {
  QPointF centre;
  QSizeF size;
  double scaleX = 1;
  double scaleY = 1;
  double tilt = 0;  // radians
  double opacity = 0;
  double lift = 0;  // 0..1: how far it has come, which sets its shadow
};

// Thumbnail `index` with the measured rectangle `thumb` at t; none when it is not drawn (an empty rectangle,
// not started yet, or faded out).
APP_EXPORT std::optional<OgpFlyingThumb> ogpCelebrationFlyingThumb(int index, double t, const QRectF& thumb,
                                                                   const QRectF& slot);
// Whether the flying layer is drawn at all at t.
APP_EXPORT bool ogpCelebrationFlightShown(double t);

struct OgpWhirlTile {
  QPointF centre;
  double side = 0;
  double rotation = 0;  // radians
};

// The whirl's envelope at x (its eased progress); nothing is drawn at 0 or below.
APP_EXPORT double ogpCelebrationWhirlEnvelope(double x);
APP_EXPORT bool ogpCelebrationWhirlShown(double t);
APP_EXPORT double ogpCelebrationWhirlX(double t);
APP_EXPORT OgpWhirlTile ogpCelebrationWhirlTile(int index, int count, double x, double slotWidth, QPointF centre);

APP_EXPORT bool ogpCelebrationBlastShown(double t);
// The flash's strength at t: rises from t = 0.48, peaks at 0.5, gone at 0.52.
APP_EXPORT double ogpCelebrationBlastStrength(double t);

APP_EXPORT bool ogpCelebrationMergedShown(double t);
APP_EXPORT QRectF ogpCelebrationMergedFrame(const QRectF& target, double t);
APP_EXPORT double ogpCelebrationMergedOpacity(double t);
// The merged picture's eased fill f at t (its corner radius and shadow follow it).
APP_EXPORT double ogpCelebrationMergedFill(double t);
