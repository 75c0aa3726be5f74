// The larger preview of a photo tile: after the pointer has rested on a tile for a while, the whole photo
// on a white card with a shadow, sized from the photo's recorded dimensions, next to the pointer.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "app_export.h"

inline constexpr qint64 kFcHoverPreviewDelayMs = 500;
inline constexpr int kFcHoverPreviewShortSide = 300;

// Landscape photos get a height of 300, others a width of 300; 300 × 300 when a dimension is missing or the
// height is not positive.
APP_EXPORT QSize fcHoverPreviewSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height);

class APP_EXPORT FcPhotoHoverPreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShadowMargin = 12;

  FcPhotoHoverPreview();

  // Shows the card of `photoSize` near `globalPos`; `image` may still be null (a blank card until setImage).
  void showAt(QPoint globalPos, QSize photoSize, const QImage& image);
  void setImage(const QImage& image);
  QSize photoSize() const { return _photoSize; }
  const QImage& image() const { return _image; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize _photoSize;
  QImage _image;
};
