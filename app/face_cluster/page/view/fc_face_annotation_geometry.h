// Where the frames of a photo's faces land when the photo is shown whole: the size the photo is decoded
// at, the box it is shown in, and each face's square frame mapped from recorded photo pixels through the
// decoded image onto the box (contain, centred). Frames of one person, or of nobody, are in the accent
// colour; all others white.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/face_model.h"

inline constexpr int kFcAnnotationDecodeWidth = 1200;
inline constexpr double kFcFaceFrameMargin = 30;
inline constexpr QRgb kFcFaceFrameAccent = 0xFF00E64B;

// The size the photo arrives at when decoded `decodeWidth` wide without enlarging; empty when a recorded
// side is missing or not positive.
APP_EXPORT QSize fcDecodedImageLayoutSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                                          int decodeWidth = kFcAnnotationDecodeWidth);
// The wanted size scaled down to fit `limits` (a side of infinity does not limit); never enlarged. A wanted
// side that is not positive leaves the wanted size as it is.
APP_EXPORT QSizeF fcDisplaySizeRespectingConstraints(QSizeF limits, double wantedWidth, double wantedHeight);
// A face that stands for a photo without a detected face: no confidence and no landmark at all.
APP_EXPORT bool fcIsWholePhotoFace(const FaceModel& face);
// The faces that get a frame, in order.
APP_EXPORT std::vector<FaceModel> fcFramedFaces(std::vector<FaceModel> faces);
APP_EXPORT bool fcFaceFrameHighlighted(const FaceModel& face, std::optional<std::int64_t> highlightClusterId);

struct APP_EXPORT FcFaceAnnotationLayout {
  QSizeF imageSize;    // recorded photo size, the unit of the face boxes
  QSizeF decodedSize;  // size of the decoded image
  QSizeF displaySize;  // drawing area

  // The frame of `face` in drawing-area coordinates; none when a side of any size is not positive.
  std::optional<QRectF> faceFrame(const FaceModel& face) const;

  bool operator==(const FcFaceAnnotationLayout&) const = default;
};

// Draws every face's frame: corner radius 4, outline 2 wide.
APP_EXPORT void paintFcFaceAnnotations(QPainter& painter, const std::vector<FaceModel>& faces,
                                       const FcFaceAnnotationLayout& layout,
                                       std::optional<std::int64_t> highlightClusterId);
