// The debug texts of an AI repaint's upload and paste plans.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/service/ai_inpaint_crop_context.h"

// "sel=… crop=… upload=W×H scale=0.500 mode=缩小 outputSize=1K [outputQuality=高] jpeg=… mask=…".
APP_EXPORT QString aiInpaintUploadPlanLog(const AiInpaintCropContext& context, qint64 patchBytes, qint64 maskBytes,
                                          const std::optional<QString>& qualityLabel, const QString& tierLabel);
// "paste=… crop=… upload=W×H previewScale=(0.5000,0.5000)".
APP_EXPORT QString aiInpaintPastePlanLog(const AiInpaintCropContext& context, double sx, double sy);
