// The working crop that the crop panel and the crop overlay hand each other on "pr_crop_rect_update".
// Receivers ignore their own source; an "overlay" event carries no mirrors or turns.
#pragma once

#include <QMetaType>
#include <QString>

#include "portrait_retouch/page/pr_crop_geometry.h"

inline constexpr char kPrCropRectUpdate[] = "pr_crop_rect_update";
inline constexpr char kPrCropSourcePanel[] = "panel";
inline constexpr char kPrCropSourceOverlay[] = "overlay";

struct PrCropRectEvent {
  PrCropValues crop;
  QString source;
};
Q_DECLARE_METATYPE(PrCropRectEvent)

// What "确认" hands to the page: the eight working values.
using CropConfirmResult = PrCropValues;
