// Painting shared by the template previews: a photo in its cell or slot (covering, panned, flipped), the
// empty cell, shadows, selection and drop frames and the drag image; and the pan rule of a drag step.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_tool_state.h"
#include "utils/file_pickers.h"

inline const QColor kJigsawAccent = QColor::fromRgba(0xFF00E64B);
inline const QColor kJigsawPreviewBackground = QColor::fromRgba(0xFF18181A);

// The picker's one type group for photos: "jpg" with jpg, jpeg and png.
APP_EXPORT FilePickerTypeGroup jigsawPhotoPickerGroup();
// The photo's pixel size when known, else the cell's own (it then fills the cell and cannot pan).
APP_EXPORT QSizeF jigsawPhotoSizeOr(const JigsawToolState& state, int index, QSizeF cell);
// The photo's offset moved by `delta`, each axis kept within the photo's overhang in the cell.
APP_EXPORT QPointF jigsawPannedOffset(const JigsawToolState& state, int index, QSizeF cell, QPointF delta);

APP_EXPORT void paintJigsawCellPhoto(QPainter& painter, const JigsawToolState& state, int index,
                                     const std::optional<QImage>& photo, const QRectF& box, const QPainterPath& clip);
APP_EXPORT void paintJigsawEmptyCell(QPainter& painter, const QRectF& box);
APP_EXPORT void paintJigsawCellShadow(QPainter& painter, const QRectF& box, double v);
APP_EXPORT void paintJigsawCellFrames(QPainter& painter, const QPainterPath& clip, const QRectF& box, bool selected,
                                      bool dropTarget);
APP_EXPORT void paintJigsawDragImage(QPainter& painter, const JigsawToolState& state, int index,
                                     const std::optional<QImage>& photo, QPointF centre);
