// One donor candidate in a face's flyout: the face as a 92-pixel avatar, a green border when it is the
// chosen donor (white while hovered), a blue ring inside it while it has the keyboard focus (Space or Return picks it), a large preview of the face beside its flyout while hovered, optionally the photo's
// file name below, and on right click "打开文件所在位置".
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

class AppFlyoutController;
class FaceBoxAvatarWidget;

struct OgpReplacementFacePickTileInputs {
  OgpFaceModel face;
  std::optional<std::int64_t> selectedDonorFaceId;
  bool showFileName = false;
  std::function<void()> onTap;
  // Reveals a file in the file manager; none: the system's.
  std::function<void(const QString&)> revealFile;
  // The panel that holds the tile (the face flyout): the large preview stands beside it, outside it, so that
  // it hides none of its other donors and settings; none: beside the tile.
  QPointer<QWidget> previewBeside = {};
};

// Where a large preview of `size` goes (global coordinates): `gap` to the right of `panel` when that fits
// on `screen`, else to its left when that fits, else on the side with more room; its top level with
// `tileTop`, kept on the screen.
APP_EXPORT QPoint ogpDonorPreviewPosition(const QRect& panel, int tileTop, QSize size, const QRect& screen, int gap);

class APP_EXPORT OgpReplacementFacePickTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 92;
  static constexpr int kPreviewSide = 280;
  static const QColor kSelectedBorder;
  static const QColor kFocusBorder;

  explicit OgpReplacementFacePickTile(OgpReplacementFacePickTileInputs inputs, QWidget* parent = nullptr);
  ~OgpReplacementFacePickTile() override;

  void setSelectedDonorFaceId(std::optional<std::int64_t> id);
  // The border drawn now; none without one.
  std::optional<QColor> borderColor() const;
  bool isHovered() const { return _hovered; }
  // The keyboard focus's ring, drawn inside the border.
  bool showsFocusRing() const { return hasFocus(); }
  // The large preview while it is up, else nullptr.
  QWidget* previewPopup() const { return _preview; }
  AppFlyoutController& menu() const { return *_menu; }
  // The file the menu reveals: the original behind the photo, else the photo; empty without a photo.
  QString revealPath() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _showMenu(QPoint globalPos);
  void _showPreview();
  void _hidePreview();

  OgpReplacementFacePickTileInputs _inputs;
  QWidget* _square = nullptr;
  bool _hovered = false;
  QPointer<QWidget> _preview;
  std::unique_ptr<AppFlyoutController> _menu;
};
