// The group photo with everything drawn on it in the photo's own pixels, scaled to whatever size the
// zoomable viewport gives it (the photo's pixel size to begin with): the photo (decoded off the UI thread at a reduced size), on request a dimming and the seat rows'
// lines that grow in over 420 ms and shrink back when switched off, the faces' labels and boxes, and one
// hit area per face square: hover highlights the face, a click edits it and a right click opens a menu
// with "编辑" and "删除". One widget paints and hit-tests every face. The layer changes no data: editing and
// deleting are the callbacks it is given (left out while the roster is busy).
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"

class AppFlyoutController;
class FadeInImageWidget;
class QVariantAnimation;

struct GprImageLayerInputs {
  QString imagePath;
  int imageWidth = 1;
  int imageHeight = 1;
  std::shared_ptr<const std::vector<GprGroupFace>> faces;  // none: no faces
  bool hasIdImages = false;
  double viewportScale = 1;
  bool showRowConnectLines = false;
  std::function<void(const GprGroupFace&)> onEditFace;
  std::function<void(const GprGroupFace&)> onDeleteFace;
};

class APP_EXPORT GprGroupPhotoImageLayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowConnectMs = 420;
  static constexpr double kDimOpacity = 0.62;

  explicit GprGroupPhotoImageLayer(GprImageLayerInputs inputs, QWidget* parent = nullptr);
  ~GprGroupPhotoImageLayer() override;

  // A rebuild with new inputs: the photo is decoded again only for another path or size, the row lines
  // run forward or back when switched, and a hovered face that is gone loses the hover.
  void setInputs(GprImageLayerInputs inputs);
  const GprImageLayerInputs& inputs() const { return _inputs; }

  std::optional<std::int64_t> hoveredFaceId() const { return _hoveredFaceId; }
  // Lines switched on, or still shrinking back.
  bool rowConnectUiActive() const;
  double rowConnectProgress() const;
  QVariantAnimation* rowConnectAnimation() const { return _rowConnect; }
  FadeInImageWidget* photo() const { return _photo; }
  AppFlyoutController& faceMenu() const { return *_menu; }
  // The face whose square holds the point (layer pixels), the last drawn first; none elsewhere.
  std::optional<GprGroupFace> faceAt(QPointF point) const;
  QPointF toImagePixels(QPointF layerPoint) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Overlay;

  const std::vector<GprGroupFace>& _faces() const;
  void _decodePhoto();
  void _setHovered(std::optional<std::int64_t> faceId);
  void _openFaceMenu(const GprGroupFace& face, QPoint globalPos);

  GprImageLayerInputs _inputs;
  FadeInImageWidget* _photo = nullptr;
  Overlay* _overlay = nullptr;
  QVariantAnimation* _rowConnect = nullptr;
  std::unique_ptr<AppFlyoutController> _menu;
  std::optional<std::int64_t> _hoveredFaceId;
  QFutureWatcher<QImage> _decoding;
  int _decodeGeneration = 0;
};
