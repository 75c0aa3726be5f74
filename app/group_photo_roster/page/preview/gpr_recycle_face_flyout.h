// The recycle bin's flyout: "以下人脸已从合影中移除，可随时还原" over a grid of three columns, each cell the
// removed face's head cut from the full photo over a "还原" button; and the head region it cuts.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"

// The face square widened to the head: 0.42 of its width left and right, 0.35 of its height above and
// below, held inside the photo and at least 8 pixels each way.
APP_EXPORT QRectF gprExpandFaceRectToHead(const QRectF& faceSquare, QSizeF imageSize);
// The head region of a recycled face in photo pixels, from the face box's square at scale 1.
APP_EXPORT QRectF gprRecycledFaceHeadRect(const GprRecycledGroupFace& face, QSizeF imageSize);

struct GprRecycleFlyoutInputs {
  QString imagePath;
  QSize imageSize;
  std::vector<GprRecycledGroupFace> faces;
  bool restoreDisabled = false;
  std::function<void(std::int64_t recycledFaceId)> onRestore;
};

// The flyout's panel, at most 428 wide and 400 high.
APP_EXPORT std::unique_ptr<QWidget> buildGprRecycleFacePanel(GprRecycleFlyoutInputs inputs);
