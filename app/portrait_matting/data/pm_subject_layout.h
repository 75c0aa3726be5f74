// Where the cut-out person stands on its background: the layout (offset of the frame's centre in content
// pixels, scale relative to the content), the geometry between the preview frame, the viewport and the
// exported image, and the hit tests of the interactive overlay. All pure.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <bridge/records/matting.h>

#include <optional>

#include "app_export.h"

struct PmImage;

struct APP_EXPORT PortraitMattingSubjectLayout {
  static constexpr double kMinScale = 0.05;
  static constexpr double kMaxScale = 4.0;

  QPointF offset;
  double scale = 1;

  static PortraitMattingSubjectLayout of(const PmImage& image);

  // Within 1e-4 of no offset and scale 1; false with a NaN.
  bool isDefault() const;
  // The scale kept in 0.05 .. 4; the offset is never limited.
  PortraitMattingSubjectLayout clamped() const;
  // The frame, centred at the content centre plus the offset, W × scale by H × scale.
  QRectF subjectRectInContent(double contentWidth, double contentHeight) const;
  // The normalised bounds placed on the frame.
  QRectF opaqueBoundsInContent(const QRectF& boundsNorm, double contentWidth, double contentHeight) const;
};

// The unit rectangle also stands for bounds that are empty or not computed.
inline const QRectF kPmUnitBounds{0, 0, 1, 1};

// The fractions of the frame that hold every pixel of alpha 20 or more; the unit rectangle when there is none
// or the buffer is short.
APP_EXPORT QRectF computeOpaqueBoundsNorm(const QByteArray& rgba, int width, int height);
// offset × target ÷ preview, unchanged when the preview size is 0 or less.
APP_EXPORT double exportOffsetFromPreview(double offset, double targetSize, double previewSize);
APP_EXPORT QRectF contentRectToViewport(const QRectF& content, double scale, QPointF offset);
APP_EXPORT PortraitMattingSubjectLayout layoutAfterScale(const PortraitMattingSubjectLayout& layout, double scale);
// The start scale times how much farther from the anchor the pointer is than at the start; kept in 0.05 .. 4.
// A start within 0.001 of the anchor leaves the scale.
APP_EXPORT double scaleFromCornerDrag(QPointF anchor, QPointF current, QPointF start, double startScale);
// The first corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) within 10 of the point.
APP_EXPORT std::optional<int> hitTestCornerHandle(QPointF point, const QRectF& bounds);
// Whether the content point lies on a pixel of alpha 20 or more of the person.
APP_EXPORT bool hitTestForegroundAtContent(QPointF point, const PortraitMattingSubjectLayout& layout,
                                           const QByteArray& rgba, int rgbaWidth, int rgbaHeight,
                                           double contentWidth, double contentHeight);
// The layout in the pixels of a target `targetWidth` × `targetHeight` whose logical (preview) size is
// `previewWidth` × `previewHeight`; nothing for a default layout. Serves the composite preview (buffer
// pixels) and exports (image pixels; with no preview size the image size stands in, leaving the offset).
APP_EXPORT bridge::SubjectPlacement pmSubjectPlacement(const PortraitMattingSubjectLayout& layout, double targetWidth,
                                                       double targetHeight, double previewWidth,
                                                       double previewHeight);
