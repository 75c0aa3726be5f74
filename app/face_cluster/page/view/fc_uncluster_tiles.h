// The cells of the not-yet-clustered photo grid, drawn by hand so the grid can stay virtual: the dashed
// add-photos tile and the photo tile with its selection mark, plus the add-photos tile as a widget of its
// own for the empty project, and the texts and menu of both.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/menu_entry.h"
#include "page/component/common/decoded_image_cache.h"

inline constexpr QRgb kFcSelectionGreen = 0xFF00E64B;
inline constexpr int kFcTileCornerRadius = 4;
// A decoded photo fades in over the tile's background, as the app's fading photo views do.
inline constexpr int kFcTileFadeInMs = FadeInImageWidget::kFadeInMs;

// "点击导入照片（jpg,png）"
APP_EXPORT QString fcPickImageHint();
// "确定要删除 该照片 吗？…" or, from two photos on, with their number.
APP_EXPORT QString fcDeletePhotosConfirmText(int selectedCount);
// The 10 % black tint behind the tool's menus.
APP_EXPORT FlyoutOptions fcMenuFlyoutOptions();
// The add-photos menu: "选择文件夹", then "选择照片".
APP_EXPORT std::vector<MenuEntry> fcPickImageMenuEntries(std::function<void()> onSelectFolder,
                                                         std::function<void()> onSelectPhotos);

APP_EXPORT void paintPickImageTile(QPainter& painter, const QRectF& square, bool hovered);

// "照片被删除" for a file gone from disk, "照片无法读取" for one that is there but cannot be decoded.
APP_EXPORT QString fcPhotoFailureText(ImageDecodeFailure failure);

struct FcPhotoTileLook {
  std::optional<QImage> image;  // none: not decoded yet
  double imageOpacity = 1;
  std::optional<ImageDecodeFailure> failure;  // the file could not be loaded
  bool selected = false;
  bool hovered = false;
};
APP_EXPORT void paintPhotoTile(QPainter& painter, const QRectF& square, const FcPhotoTileLook& look);

// The add-photos tile of an empty project: the 198 × 198 dashed square and, unless hidden, the hint below.
class APP_EXPORT FcPickImageTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 198;
  static constexpr int kHintGap = 20;

  FcPickImageTile(std::function<void()> onSelectFolder, std::function<void()> onSelectPhotos, bool showHint = true,
                  QWidget* parent = nullptr);

  bool isHovered() const { return _hovered; }
  AppFlyoutController& flyout() { return _flyout; }
  // The dashed square, centred over the hint.
  QRect squareRect() const { return {(width() - kSide) / 2, 0, kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onSelectFolder;
  std::function<void()> _onSelectPhotos;
  bool _hovered = false;
  AppFlyoutController _flyout;
};
