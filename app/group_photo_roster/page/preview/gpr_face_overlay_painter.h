// Drawing the group photo's faces in photo pixels: each seated or named face's label (seat text and name
// on a dark rounded plate held inside the photo) and its box coloured by binding and hover; and the seat
// rows' lines, grown from each row's leftmost face by the animation's progress.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/page/preview/gpr_face_overlay_geometry.h"
#include "group_photo_roster/page/preview/gpr_rounded_rect_stamp.h"

struct GprFaceOverlayInputs {
  const std::vector<GprGroupFace>* faces = nullptr;  // required
  bool hasIdImages = false;
  double viewportScale = 1;
  QSizeF imageSize;
  std::optional<std::int64_t> hoveredFaceId;
  bool rowLinesActive = false;  // only the hovered face keeps its box
  QRectF exposed;               // photo pixels to repaint; empty: all
  GprRoundedRectStamps* stamps = nullptr;  // kept across paints; none: made for this paint
};

// One face's label: its texts (either may be empty) and its plate; none for a face with neither a seat
// nor a name.
struct GprFaceLabel {
  QString seatText;
  QString name;
  QRectF plate;
  QSizeF seatSize;
  QSizeF nameSize;
  // The texts' glyphs laid out once, from the top left of each text: repaints while panning and after a
  // zoom step only draw them, whatever the painter's scale.
  QList<QGlyphRun> seat;
  QList<QGlyphRun> nameText;
};
// One entry per face, in face order.
using GprFaceLabels = std::vector<std::optional<GprFaceLabel>>;

APP_EXPORT QFont gprFaceLabelFont(const GprFaceOverlayMetrics& metrics);
// Every face's label; the seat positions are worked out once for the whole list.
APP_EXPORT GprFaceLabels gprFaceLabels(const std::vector<GprGroupFace>& faces, const GprFaceOverlayMetrics& metrics,
                                       QSizeF imageSize);
APP_EXPORT std::optional<GprFaceLabel> gprFaceLabelOf(const std::vector<GprGroupFace>& faces, const GprGroupFace& face,
                                                      const GprFaceOverlayMetrics& metrics, QSizeF imageSize);

// `labels` are gprFaceLabels of the inputs' faces at the inputs' scale.
APP_EXPORT void paintGprFaceOverlay(QPainter& painter, const GprFaceOverlayInputs& inputs, const GprFaceLabels& labels);
APP_EXPORT void paintGprFaceOverlay(QPainter& painter, const GprFaceOverlayInputs& inputs);
APP_EXPORT void paintGprRowConnectLines(QPainter& painter, const std::vector<GprRowLine>& lines, double lineWidth,
                                        double progress);
