// How a face frame of the preview looks for its defect mark: the label above it and the frame colour, plain
// and under the pointer. A replaced face shown in the defect highlight has a look of its own.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

struct OgpFaceMarkStyle {
  std::optional<QString> label;  // none: no label
  QRgb colour = 0;
  QRgb hoveredColour = 0;
};

// The look of a replaced face in the highlight: "已换" in green.
APP_EXPORT OgpFaceMarkStyle ogpReplacedFaceStyle();
APP_EXPORT OgpFaceMarkStyle ogpFaceMarkStyle(OgpFaceMarkIssue mark);
// A frame without mark: white, green when the face is replaced or hovered.
APP_EXPORT QRgb ogpUnmarkedFrameColour(bool replaced, bool hovered);
