/*
 * Formats a crop context and a few extra values as a single line of key=value parts. The upload
 * and the paste text share the helpers for rectangles and upload size, so the same context reads
 * alike in both. The functions only return the text; writing it to a log is left to the caller.
 */
#include "optimal_group_photo/service/ai_inpaint_upload_plan_log.h"

#include <QStringList>

#include "service/ai_image/ai_inpaint_logger.h"

namespace {

QString aiPlanRect(const OgpRectD& r) { return AiInpaintLog::rectLabel(r.x, r.y, r.width, r.height); }

QString aiPlanUpload(const AiInpaintCropContext& c) {
  return QString::number(c.uploadPatchWidth) + QStringLiteral("×") + QString::number(c.uploadPatchHeight);
}

// Scales from 0.99 to 1.01, both included, count as original size, so small deviations are not
// reported as resizing: 1.005 is 原尺寸, 0.5 is 缩小.
QString aiPlanScaleMode(double scale) {
  if (scale > 1.01) return QStringLiteral("放大");
  if (scale >= 0.99) return QStringLiteral("原尺寸");
  return QStringLiteral("缩小");
}

}  // namespace

QString aiInpaintUploadPlanLog(const AiInpaintCropContext& context, qint64 patchBytes, qint64 maskBytes,
                               const std::optional<QString>& qualityLabel, const QString& tierLabel) {
  QStringList parts{QStringLiteral("sel=") + aiPlanRect(context.selection),
                    QStringLiteral("crop=") + aiPlanRect(context.crop),
                    QStringLiteral("upload=") + aiPlanUpload(context),
                    QStringLiteral("scale=") + QString::number(context.scale, 'f', 3),
                    QStringLiteral("mode=") + aiPlanScaleMode(context.scale),
                    QStringLiteral("outputSize=") + tierLabel};
  // Collected in a list so that a missing quality leaves no gap or double space in the joined
  // line.
  if (qualityLabel) parts << QStringLiteral("outputQuality=") + *qualityLabel;
  parts << QStringLiteral("jpeg=") + AiInpaintLog::sizeOf(patchBytes)
        << QStringLiteral("mask=") + AiInpaintLog::sizeOf(maskBytes);
  return parts.join(u' ');
}

QString aiInpaintPastePlanLog(const AiInpaintCropContext& context, double sx, double sy) {
  // sx and sy are only printed; the rectangles appear as the context holds them.
  return QStringLiteral("paste=") + aiPlanRect(context.selection) + QStringLiteral(" crop=") +
         aiPlanRect(context.crop) + QStringLiteral(" upload=") + aiPlanUpload(context) +
         QStringLiteral(" previewScale=(") + QString::number(sx, 'f', 4) + u',' + QString::number(sy, 'f', 4) + u')';
}
